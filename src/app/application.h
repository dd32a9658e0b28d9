#pragma once
#include <QApplication>

namespace app {

// The application's default error handler: an error that escapes an event handler is shown in a
// message box and the program goes on, so no exception ever crosses the event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace app
