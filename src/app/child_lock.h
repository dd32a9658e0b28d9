#pragma once
// "Детский замок": while it is on and the window is the one in front, the pointer stays inside
// the window and the keyboard is the window's. Both are let go whenever a dialog of the program
// is open or the window is not in front, so an adult is never trapped. Nothing of the program
// stays minimised while the lock is on. While it is on, what leaves colouring first asks the
// parents' gate.
#include "app/input_grab.h"
#include "app/parents_gate.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QWidget;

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

    // True when the lock is off or an adult has just passed the gate ("Для взрослых"); one gate
    // at a time: a second request while it shows is refused.
    bool askParents();
    ParentsGate& gate() { return m_gate; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wanted() const;
    void update();
    void updateSoon();
    void letGo();
    // Shows the window, and a window of the program that was minimised, again.
    void bringBack(QWidget* minimised);

    QWidget* m_window;
    std::unique_ptr<InputGrab> m_grab;
    bool m_on = false;
    bool m_holding = false;
    bool m_watching = false;
    // While the lock is wanted the grab is taken again now and then: a first try may be refused
    // (the window not yet mapped, another program's menu open), and the X server lifts the
    // confinement when another program merely tries to take the pointer.
    QTimer m_renew;
    ParentsGate m_gate;
    bool m_gateOpen = false;
};

} // namespace app
