#include "test_registry.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace testing {
std::vector<Factory>& registry() {
    static std::vector<Factory> factories;
    // Built on the first call, so registrars run during static initialisation can use it in any
    // file order.
    return factories;
}
} // namespace testing

// Runs every registered class; "test_x ClassName [Qt Test options]" runs that class alone.
int main(int argc, char** argv) {
    // What a test writes outside its own folders (the test mode's cache and data folders under
    // the home folder, the pages the program unpacks under the temporary folder) goes to folders
    // of this run's own, so test programs run side by side without sharing a cache.
    QTemporaryDir own(QDir::tempPath() + QStringLiteral("/raskraska-test-XXXXXX"));
    if (own.isValid()) {
        // Passable for another identity a test takes on purpose (the unreadable pack's).
        QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ExeGroup | QFile::ExeOther);
        QDir(own.path()).mkpath(QStringLiteral("home"));
        QDir(own.path()).mkpath(QStringLiteral("tmp"));
        qputenv("HOME", QFile::encodeName(own.filePath(QStringLiteral("home"))));
        qputenv("TMPDIR", QFile::encodeName(own.filePath(QStringLiteral("tmp"))));
    }
    QApplication app(argc, argv);
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    int failed = 0;
    bool found = false;
    for (const auto& make : testing::registry()) {
        auto test = make();
        if (only && std::strcmp(test->metaObject()->className(), only) != 0)
            continue;
        found = true;
        std::vector<char*> args(argv, argv + argc);
        if (only)
            args.erase(args.begin() + 1);
        failed += QTest::qExec(test.get(), int(args.size()), args.data()) != 0 ? 1 : 0;
    }
    if (only && !found) {
        qWarning("No test class named %s", only);
        return 1;
    }
    return failed;
}
