#pragma once
#include "app/message_box.h"
#include "core/error.h"

#include <QCoreApplication>
#include <exception>
#include <new>

namespace app {

// Thrown by a step the user chose not to go on with (a page kept on the canvas): the handler
// ends there, quietly.
struct Abandoned {};

// Runs a step and shows any error it raises; returns false if it raised one or was abandoned.
// The user reads a Russian sentence; the library's own (English) text goes to the details.
template <typename Step> bool guarded(Step&& step) {
    try {
        step();
        return true;
    } catch (const Abandoned&) {
    } catch (const core::Error& e) {
        showError(e.text(), e.detail());
    } catch (const std::bad_alloc& e) {
        showError(QStringLiteral("Не хватает памяти, действие не выполнено."),
                  QString::fromLocal8Bit(e.what()));
    } catch (const std::exception& e) {
        showError(QStringLiteral("Действие не выполнено из-за внутренней ошибки программы."),
                  QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

} // namespace app
