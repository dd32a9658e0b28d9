#include "app/application.h"
#include "app/program.h"

#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raskraska"));
    // Qt's own dialogs and buttons speak Russian too; without the file they stay in English.
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtRussian);
    app::Program program(QCoreApplication::applicationDirPath());
    program.start();
    return program.run();
}
