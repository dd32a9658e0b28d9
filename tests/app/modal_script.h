#pragma once
// Answers the program's modal dialogs as a person would: each dialog that comes to the front is
// matched against the next step, and the step acts on the real controls.
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

class ModalScript : public QObject {
public:
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };
    std::deque<Step> steps;
    QStringList prompts;    // the label of every input box answered, in order
    QStringList unexpected; // boxes no step was meant for, given up on and hidden

    // Every step taken and no box left unanswered.
    bool finished() const { return steps.empty() && unexpected.isEmpty(); }

    ModalScript() {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(20);
    }

    // Types the text into the input box and presses Return; an empty text accepts it empty.
    ModalScript& type(const QString& text) {
        steps.push_back({isInput, [this, text](QWidget* w) {
                             auto* box = static_cast<QInputDialog*>(w);
                             prompts.append(box->labelText());
                             auto* edit = box->findChild<QLineEdit*>();
                             // Key by key, as typed; keyClicks knows only ASCII.
                             for (QChar ch : text)
                                 QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown,
                                                     QString(ch), Qt::NoModifier);
                             QTest::keyClick(edit, Qt::Key_Return);
                         }});
        return *this;
    }
    ModalScript& cancelInput() {
        steps.push_back({isInput, [this](QWidget* w) {
                             auto* box = static_cast<QInputDialog*>(w);
                             prompts.append(box->labelText());
                             auto* buttons = box->findChild<QDialogButtonBox*>();
                             QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel),
                                               Qt::LeftButton);
                         }});
        return *this;
    }
    // Clicks the named button of the dialog that has one.
    ModalScript& press(const QString& button) {
        steps.push_back(
            {[button](QWidget* w) { return w->findChild<QPushButton*>(button) != nullptr; },
             [button](QWidget* w) {
                 QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
             }});
        return *this;
    }
    ModalScript& then(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act) {
        steps.push_back({std::move(matches), std::move(act)});
        return *this;
    }

private:
    static bool isInput(QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; }

    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        // A box is answered once; a new box may come up at the address of the last one, so the
        // mark sits on the object, not in a list of addresses.
        if (!w || !w->isVisible() || w->property("answered").toBool())
            return;
        if (steps.empty() || !steps.front().matches(w)) {
            // A box that no step is meant for would hold the test for good: after a while it is
            // noted and hidden, which ends its dialog without an answer.
            if (m_waiting != w) {
                m_waiting = w;
                m_since.start();
            } else if (m_since.elapsed() > 3000) {
                auto* input = qobject_cast<QInputDialog*>(w);
                unexpected.append(w->windowTitle() + (input ? ": " + input->labelText() : ""));
                w->hide();
            }
            return;
        }
        m_waiting = nullptr;
        w->setProperty("answered", true);
        const Step step = steps.front();
        steps.pop_front();
        step.act(w);
    }

    QTimer m_timer;
    QWidget* m_waiting = nullptr;
    QElapsedTimer m_since;
};
