#pragma once
// What the window tests share: the messages the program shows, recorded; a folder that refuses
// new files (read_only_folder.h); showing the window and waiting for its first-show steps.
#include "app/main_window.h"
#include "app/message_box.h"
#include "read_only_folder.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <vector>

struct MessageRecorder {
    std::vector<app::Message> messages;
    app::MessagePresenter previous;
    MessageRecorder() {
        previous =
            app::setMessagePresenter([this](const app::Message& m) { messages.push_back(m); });
    }
    ~MessageRecorder() { app::setMessagePresenter(previous); }
};

// Shows the window and waits for its first-show steps, which run once it is on the screen. The
// limit is only for a start that never comes: tests run side by side, under the sanitizers too.
inline bool showAndWait(app::TForm1* form) {
    form->show();
    return QTest::qWaitForWindowExposed(form, 60000) &&
           QTest::qWaitFor([form] { return !form->Label_Load->isVisibleTo(form); }, 60000);
}
