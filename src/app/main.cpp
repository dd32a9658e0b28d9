#include "app/application.h"
#include "app/program.h"

int main(int argc, char** argv) {
    app::Application application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("raskraska"));
    app::Program program(QCoreApplication::applicationDirPath());
    program.start();
    return program.run();
}
