#pragma once
// "Детский замок": while it is on and a window of the program is the one in front, the keyboard
// is that window's and the pointer stays on the main window's screen. The parents' gate is one
// of those windows: a child mashing keys in front of it reaches nothing else. Both are let go only
// while an adult is at the computer (from the gate's right answer until the command it let
// through ends) or another program's window has come to the front. Whenever a window of the
// program closes, the one below it (in the end the main window) comes back to the front and the
// lock holds again. Nothing of the program stays minimised while the lock is on.
#include "app/input_grab.h"
#include "app/parents_gate.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QWidget;
class QWindow;

namespace app {

class ChildLock : public QObject {
    Q_OBJECT
public:
    // Without a grab of its own the lock uses the platform's.
    explicit ChildLock(QWidget* window, std::unique_ptr<InputGrab> grab = nullptr);
    ~ChildLock() override;

    void setOn(bool on);
    bool isOn() const { return m_on; }
    // Whether the pointer and the keyboard are held now.
    bool holding() const { return m_holding; }
    void setGrab(std::unique_ptr<InputGrab> grab);

    // Runs `command` for an adult: at once while the lock is off or an adult is already at the
    // computer (inside another such command), otherwise only after the parents' gate ("Для
    // взрослых") has had its right answer. The lock lets go while the command runs. False, and
    // nothing run, when the gate was refused; one gate at a time: a second request while it
    // shows is refused.
    bool forParents(const std::function<void()>& command);
    // Whether a command for an adult is running now.
    bool parentsHere() const { return m_parents > 0; }
    ParentsGate& gate() { return m_gate; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool askParents();
    // The window of ours the keys go to while the lock holds; none when it must let go.
    QWindow* keysWindow() const;
    void update();
    void updateSoon();
    void letGo();
    // Shows the window, and a window of the program that was minimised, again.
    void bringBack(QWidget* minimised);
    // After a window of ours closed: the modal one left, else the one it belonged to, else the
    // main window comes to the front.
    void bringFront(QWidget* closed);

    QWidget* m_window;
    std::unique_ptr<InputGrab> m_grab;
    bool m_on = false;
    bool m_holding = false;
    bool m_watching = false;
    int m_parents = 0; // commands for an adult running, one inside another
    // While the lock is wanted the grab is taken again now and then: a first try may be refused
    // (the window not yet mapped, another program's menu open), and the X server lifts the
    // confinement when another program merely tries to take the pointer.
    QTimer m_renew;
    ParentsGate m_gate;
    bool m_gateOpen = false;
};

} // namespace app
