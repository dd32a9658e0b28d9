#pragma once
// Lets one test program per subsystem hold many Qt Test classes: each file registers its class
// and the shared main runs them all.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace testing {
using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<Factory>& registry();
struct Registrar {
    explicit Registrar(Factory f) { registry().push_back(std::move(f)); }
};
} // namespace testing

#define RASKRASKA_TEST(Class)                                                                      \
    static testing::Registrar registrar_##Class([] { return std::make_unique<Class>(); });
