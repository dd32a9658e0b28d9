/*
 * Puts texts before the user in modal Qt boxes, either to tell something or to ask. Both routes
 * clean the text with core::printableText, cut it with boundedText and keep stay-on-top windows
 * hidden until the box is done. Telling goes through one replaceable presenter, which receives the
 * text already cut; asking builds its own box and bypasses the presenter.
 */
#include "app/message_box.h"

#include "core/plain_text.h"
#include "core/version.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace app {

namespace {

constexpr int TextLines = 8;
constexpr int DetailLines = 40;
constexpr int LineCharacters = 200;

// Null when no window is active or the active one is hidden; the box then opens without a parent.
QWidget* visibleOwner() {
    QWidget* owner = QApplication::activeWindow();
    return owner && owner->isVisible() ? owner : nullptr;
}

void presentInBox(const Message& m) {
    QMessageBox box(m.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                   : QMessageBox::Information,
                    m.caption, m.text, QMessageBox::Ok, visibleOwner());
    box.setTextFormat(Qt::PlainText); // else Qt guesses, and renders what looks like HTML
    // A parent copies what a box names (the work's page on the site, a file's path).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!m.details.isEmpty())
        box.setDetailedText(m.details);
    // The pointers refer into m.actions, which the caller keeps alive throughout. An action runs
    // only after exec has returned, so the box is closed by then, though showMessage still holds
    // the stay-on-top windows hidden.
    std::vector<std::pair<QAbstractButton*, const MessageAction*>> buttons;
    for (const MessageAction& action : m.actions) {
        QPushButton* button = box.addButton(action.text, QMessageBox::ActionRole);
        button->setObjectName(action.name);
        buttons.emplace_back(button, &action);
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    for (const auto& [button, action] : buttons)
        if (box.clickedButton() == button && action->run)
            action->run();
}

// Returned by reference so that setMessagePresenter can swap the stored function in place.
MessagePresenter& presenter() {
    static MessagePresenter current = presentInBox;
    return current;
}

} // namespace

// maxLines must be at least 1, since one line is reserved for the count. Empty text stays empty.
QString boundedText(const QString& text, int maxLines) {
    QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype total = lines.size();
    // With 12 lines and maxLines 8, 7 are kept and the last line counts 12 - 7 = 5, which makes 8
    // again.
    if (total > maxLines)
        lines.resize(maxLines - 1);
    for (QString& line : lines) {
        // A line of 200 characters stays whole; one of 201 becomes 199 plus the ellipsis.
        if (line.size() > LineCharacters)
            line = line.left(LineCharacters - 1) + QChar(0x2026); // "…"
    }
    if (total > maxLines)
        lines.append(QStringLiteral("и ещё %1").arg(total - lines.size()));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// A window that stays on top would cover the box, and a modal box nobody can see looks like a
// hung start: such windows are hidden while the box shows.
class TopWindowsHidden {
public:
    TopWindowsHidden() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                w->hide();
                // Guarded pointers, because a window may be destroyed while the box runs its event
                // loop.
                m_hidden.append(w);
            }
        }
    }
    ~TopWindowsHidden() {
        for (const QPointer<QWidget>& w : m_hidden)
            if (w)
                w->show();
    }

private:
    QList<QPointer<QWidget>> m_hidden;
};

} // namespace

void showMessage(const Message& message) {
    Message shown = message;
    shown.text = boundedText(core::printableText(message.text), TextLines);
    shown.details = boundedText(core::printableText(message.details), DetailLines);
    // Needs a name: an unnamed temporary would show the windows again before the presenter runs.
    const TopWindowsHidden hidden;
    presenter()(shown);
}

int ask(const QString& text, const QString& caption, const std::vector<Answer>& answers,
        int escapeAnswer) {
    QMessageBox box(QMessageBox::Warning, caption,
                    boundedText(core::printableText(text), TextLines), QMessageBox::NoButton,
                    visibleOwner());
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> buttons;
    for (const Answer& answer : answers) {
        QPushButton* button = box.addButton(answer.text, QMessageBox::ActionRole);
        button->setObjectName(answer.name);
        buttons.push_back(button);
    }
    // An index outside the answers, such as -1, marks no button but is still returned when no
    // answer was clicked.
    if (escapeAnswer >= 0 && escapeAnswer < int(buttons.size())) {
        box.setEscapeButton(buttons[std::size_t(escapeAnswer)]);
        box.setDefaultButton(buttons[std::size_t(escapeAnswer)]);
    }
    const TopWindowsHidden hidden;
    box.exec();
    // Buttons were added in the order of answers, so the position found is the answer's index.
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? escapeAnswer : int(chosen - buttons.begin());
}

MessagePresenter setMessagePresenter(MessagePresenter next) {
    return std::exchange(presenter(), std::move(next));
}

void showError(const QString& text, const QString& details) {
    // Titled as the window it speaks for.
    showMessage({text, core::windowCaption(), MessageIcon::Warning, details});
}

} // namespace app
