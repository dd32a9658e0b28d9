/*
 * Creates and runs the registered test classes in turn, returning the number that failed, or 1 if
 * the named class is unknown.
 */
#include "test_registry.h"

#include <QApplication>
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
        // Qt Test would take the class name for a test function's name.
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
