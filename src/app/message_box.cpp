#include "app/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace app {

namespace {

void presentInBox(const Message& m) {
    QMessageBox box(m.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                   : QMessageBox::Information,
                    m.caption, m.text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

MessagePresenter& presenter() {
    static MessagePresenter current = presentInBox;
    return current;
}

} // namespace

void showMessage(const Message& message) {
    presenter()(message);
}

MessagePresenter setMessagePresenter(MessagePresenter next) {
    return std::exchange(presenter(), std::move(next));
}

void showError(const QString& text) {
    showMessage({text, QStringLiteral("Zorbello Раскраска"), MessageIcon::Warning});
}

} // namespace app
