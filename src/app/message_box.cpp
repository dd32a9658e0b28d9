#include "app/message_box.h"

#include "core/version.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace app {

namespace {

constexpr int TextLines = 8;
constexpr int DetailLines = 40;
constexpr int LineCharacters = 200;

void presentInBox(const Message& m) {
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(
        m.icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information, m.caption,
        m.text, QMessageBox::Ok, owner && owner->isVisible() ? owner : nullptr);
    // Messages carry file names and the system's words: never taken for HTML.
    box.setTextFormat(Qt::PlainText);
    if (!m.details.isEmpty())
        box.setDetailedText(m.details);
    box.exec();
}

MessagePresenter& presenter() {
    static MessagePresenter current = presentInBox;
    return current;
}

} // namespace

QString boundedText(const QString& text, int maxLines) {
    QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype total = lines.size();
    if (total > maxLines)
        lines.resize(maxLines - 1);
    for (QString& line : lines) {
        if (line.size() > LineCharacters)
            line = line.left(LineCharacters - 1) + QChar(0x2026); // "…"
    }
    if (total > maxLines)
        lines.append(QStringLiteral("и ещё %1").arg(total - lines.size()));
    return lines.join(QLatin1Char('\n'));
}

void showMessage(const Message& message) {
    Message shown = message;
    shown.text = boundedText(message.text, TextLines);
    shown.details = boundedText(message.details, DetailLines);

    // A window that stays on top would cover the box, and a modal box nobody can see looks like
    // a hung start.
    QList<QPointer<QWidget>> hidden;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                w->hide();
                hidden.append(w);
            }
        }
    }
    presenter()(shown);
    for (const QPointer<QWidget>& w : hidden) {
        if (w)
            w->show();
    }
}

MessagePresenter setMessagePresenter(MessagePresenter next) {
    return std::exchange(presenter(), std::move(next));
}

void showError(const QString& text, const QString& details) {
    // Titled as the window it speaks for.
    showMessage({text, core::windowCaption(), MessageIcon::Warning, details});
}

} // namespace app
