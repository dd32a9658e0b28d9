#include "test_registry.h"

#include <QApplication>
#include <QTest>

namespace testing {
std::vector<Factory>& registry() {
    static std::vector<Factory> factories;
    return factories;
}
} // namespace testing

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    for (const auto& make : testing::registry()) {
        auto test = make();
        failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
    }
    return failed;
}
