#pragma once
#include "app/message_box.h"
#include "core/error.h"

#include <QCoreApplication>
#include <exception>

namespace app {

// Runs a step and shows any error it raises; returns false if it raised one.
template <typename Step> bool guarded(Step&& step) {
    try {
        step();
        return true;
    } catch (const core::Error& e) {
        showError(e.text());
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QCoreApplication::translate("app", "Неизвестная ошибка"));
    }
    return false;
}

} // namespace app
