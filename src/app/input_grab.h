#pragma once
#include <memory>

class QWindow;

namespace app {

// Keeps the pointer inside one window and takes the whole keyboard for it, as the windowing
// system allows; the child lock decides when.
class InputGrab {
public:
    virtual ~InputGrab() = default;
    // True when both the pointer and the keyboard are now held for the window. Taking them again
    // while held renews them (a menu of the window takes and drops them on its own).
    virtual bool take(QWindow* window) = 0;
    virtual void release() = 0;
    // False where nothing can be held at all (not X11).
    virtual bool possible() const { return true; }

    // The grab of the platform the program runs on: X11's where Qt talks to an X server, none
    // elsewhere (Wayland lets no client confine the pointer or take the keyboard through Qt).
    static std::unique_ptr<InputGrab> forPlatform();
};

} // namespace app
