#pragma once
// What the window tests share: the messages the program shows, recorded; a folder that refuses
// new files; showing the window and waiting for its first-show steps.
#include "app/main_window.h"
#include "app/message_box.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <unistd.h>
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

// Makes a folder refuse new files for the life of the object. Root ignores permission bits, so
// it is made immutable instead; returns false from ok() where neither works.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path)
        : m_path(std::move(path)) {
        if (geteuid() == 0)
            m_ok = QProcess::execute("chattr", {"+i", m_path}) == 0;
        else
            m_ok = QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder() {
        if (geteuid() == 0)
            QProcess::execute("chattr", {"-i", m_path});
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

// Shows the window and waits for its first-show steps, which run once it is on the screen.
inline bool showAndWait(app::TForm1* form) {
    form->show();
    return QTest::qWaitForWindowExposed(form) &&
           QTest::qWaitFor([form] { return !form->Label_Load->isVisibleTo(form); }, 5000);
}
