#include "app/application.h"
#include "app/program.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    application.closeWindowsOnTerminationSignals();
    QCoreApplication::setApplicationName(QStringLiteral("raskraska"));
    // The desktop entry's name lets a desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.zorbello.Raskraska"));
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/art/icon/%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
    // Qt's own dialogs and buttons speak Russian too; without the file they stay in English.
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtRussian);
    app::Program program(QCoreApplication::applicationDirPath());
    program.start();
    return program.run();
}
