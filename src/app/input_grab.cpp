#include "app/input_grab.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace app {

namespace {

// Active grabs on the X server: the pointer confined to the area's window (confine_to, which the
// server applies to every motion, warps included), the keyboard taken so that the window
// manager's own keys (Alt+Tab, Alt+F4, Super) never fire. Both report to our own windows as
// before (owner events), so every window of the program, the one in front and the main window
// below it, gets its events; what would go to another client goes to the keys' window. The
// server drops them by itself when that window is unmapped.
class X11Grab : public InputGrab {
public:
    explicit X11Grab(xcb_connection_t* connection)
        : m_connection(connection) {}
    ~X11Grab() override { release(); }

    bool take(QWindow* keys, QWindow* area) override {
        const auto id = xcb_window_t(keys->winId());
        const auto confine = xcb_window_t(area->winId());
        const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                XCB_EVENT_MASK_LEAVE_WINDOW;
        const xcb_grab_pointer_cookie_t pointer =
            xcb_grab_pointer(m_connection, 1, id, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             confine, XCB_NONE, XCB_CURRENT_TIME);
        const xcb_grab_keyboard_cookie_t keyboard = xcb_grab_keyboard(
            m_connection, 1, id, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        bool held = succeeded(xcb_grab_pointer_reply(m_connection, pointer, nullptr));
        held = succeeded(xcb_grab_keyboard_reply(m_connection, keyboard, nullptr)) && held;
        if (!held)
            release(); // never half a lock: the next try takes both again
        return held;
    }

    void release() override {
        xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

private:
    template <typename Reply> static bool succeeded(Reply* reply) {
        const bool ok = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        free(reply);
        return ok;
    }

    xcb_connection_t* m_connection;
};

class NoGrab : public InputGrab {
public:
    bool take(QWindow*, QWindow*) override { return false; }
    void release() override {}
    bool possible() const override { return false; }
};

} // namespace

std::unique_ptr<InputGrab> InputGrab::forPlatform() {
    // Only Qt's X11 platform draws the windows on the X server; another one may still offer
    // an X connection of its own (offscreen, for its GL), whose grabs would hold nothing.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            x11 && x11->connection())
            return std::make_unique<X11Grab>(x11->connection());
    return std::make_unique<NoGrab>();
}

} // namespace app
