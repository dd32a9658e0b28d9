#pragma once
#include <memory>

class QWindow;

namespace app {

// Takes the whole keyboard for one window of the program and keeps the pointer inside another
// (the main window, on its screen), as the windowing system allows; the child lock decides when.
class InputGrab {
public:
    virtual ~InputGrab() = default;
    // True when both the keyboard (for `keys`) and the pointer (inside `area`) are now held.
    // Taking them again while held renews them (a menu of the window takes and drops them on its
    // own) or moves the keys to another window of ours.
    virtual bool take(QWindow* keys, QWindow* area) = 0;
    virtual void release() = 0;
    // False where nothing can be held at all (not X11).
    virtual bool possible() const { return true; }

    // The grab of the platform the program runs on: X11's where Qt talks to an X server, none
    // elsewhere (Wayland lets no client confine the pointer or take the keyboard through Qt).
    static std::unique_ptr<InputGrab> forPlatform();
};

} // namespace app
