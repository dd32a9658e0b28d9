#pragma once
#include <QApplication>

namespace app {

// The application's default error handler: an error that escapes an event handler is shown in a
// message box and the program goes on, so no exception ever crosses the event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C) close the windows as the user
    // would, so the closing steps still keep the settings, instead of ending the process at once;
    // neither they nor the session's logout wait for the parents' gate.
    void closeWindowsOnTerminationSignals();
};

// True once the system is ending the program (a termination signal, the session's logout):
// nothing may then hold the close up.
bool systemEnding();

} // namespace app
