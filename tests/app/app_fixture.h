#pragma once
// What the window tests share: the messages the program shows, recorded; a folder that refuses
// new files (read_only_folder.h); showing the window and waiting for its first-show steps.
#include "app/main_window.h"
#include "app/message_box.h"
#include "read_only_folder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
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

// Records the folders the program asks the desktop to open (its own, where a page was saved).
class FolderOpened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    FolderOpened() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~FolderOpened() override { QDesktopServices::unsetUrlHandler("file"); }
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The desktop's pictures and videos folders (XDG user directories) as a Russian desktop names
// them, in the test's own home, for the life of the object. Qt's test mode reads no user
// directories: there they are the home's "Pictures" and "Videos", made here too.
struct DesktopFolders {
    QString file =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/user-dirs.dirs";
    QString pictures, videos;
    DesktopFolders() {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write("XDG_PICTURES_DIR=\"$HOME/Изображения\"\nXDG_VIDEOS_DIR=\"$HOME/Видео\"\n");
        f.close();
        pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        QDir().mkpath(pictures);
        QDir().mkpath(videos);
    }
    ~DesktopFolders() {
        QFile::remove(file);
        QDir(pictures).removeRecursively();
        QDir(videos).removeRecursively();
    }
};
