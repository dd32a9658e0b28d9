/*
 * Turns termination signals into an orderly closing of the windows, and passes event delivery
 * through a guard. The signal handler only writes a byte to a socket pair; the event loop reads it
 * at the other end, sets a flag, closes the windows and quits. A logout through the session
 * manager sets the same flag, which systemEnding() reports.
 */
#include "app/application.h"

#include "app/guarded.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

int g_signalPipe[2] = {-1, -1};
bool g_systemEnding = false;

void onTerminationSignal(int) {
    // Only async-signal-safe work here: the event loop reads the byte and closes the windows.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {}

void Application::closeWindowsOnTerminationSignals() {
    // A logout through the session manager asks this before it closes the windows.
    connect(this, &QGuiApplication::commitDataRequest, this, [] { g_systemEnding = true; });
    // An open descriptor means an earlier call did the set-up. If the pair cannot be made, the
    // signals keep their previous action.
    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe))
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
        g_systemEnding = true;
        closeAllWindows();
        quit();
    });
    // Installed last, when the handler already has a socket to write to.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool systemEnding() {
    return g_systemEnding;
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Stays false unless the delivery returns normally.
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace app
