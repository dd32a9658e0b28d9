#pragma once
// The few messages the user must see. Tests replace the presenter to record them instead of
// opening a modal box.
#include <QString>
#include <functional>
#include <vector>

namespace app {

enum class MessageIcon { Warning, Information };

// A button of a message beside its Ok: what the reader may do next ("Открыть папку").
struct MessageAction {
    QString name; // the button's object name
    QString text;
    std::function<void()> run;
};

struct Message {
    QString text;
    QString caption;
    MessageIcon icon;
    QString details = {}; // the system's own wording, shown only on request
    std::vector<MessageAction> actions = {};
};

using MessagePresenter = std::function<void(const Message&)>;

// Shows the message with its text and details kept to a size a screen holds (boundedText), and
// with any window that stays on top (the splash) hidden meanwhile, so nothing covers the box.
// Text and details are plain text (core::printableText): a server's answer or a file name that
// looks like markup shows as it is written.
void showMessage(const Message& message);

// A question whose answers are the box's buttons, each with an object name a test can press.
// Returns the index of the answer chosen; Esc and the close button give escapeAnswer.
struct Answer {
    QString name;
    QString text;
};
int ask(const QString& text, const QString& caption, const std::vector<Answer>& answers,
        int escapeAnswer);
// Returns the previous presenter so a test can restore it.
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// The default error handler's box: the error's text, the program goes on.
void showError(const QString& text, const QString& details = QString());

// At most maxLines lines, each cut to a screen's width; the lines left out are counted in a last
// line "и ещё N".
QString boundedText(const QString& text, int maxLines);

} // namespace app
