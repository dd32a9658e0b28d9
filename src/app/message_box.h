#pragma once
// The few messages the user must see. Tests replace the presenter to record them instead of
// opening a modal box.
#include <QString>
#include <functional>

namespace app {

enum class MessageIcon { Warning, Information };

struct Message {
    QString text;
    QString caption;
    MessageIcon icon;
};

using MessagePresenter = std::function<void(const Message&)>;

void showMessage(const Message& message);
// Returns the previous presenter so a test can restore it.
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// The default error handler's box: the error's text, the program goes on.
void showError(const QString& text);

} // namespace app
