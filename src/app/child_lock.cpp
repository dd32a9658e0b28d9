#include "app/child_lock.h"

#include "app/gate_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

namespace app {

ChildLock::ChildLock(QWidget* window, std::unique_ptr<InputGrab> grab)
    : QObject(window)
    , m_window(window)
    , m_grab(grab ? std::move(grab) : InputGrab::forPlatform()) {
    m_renew.setInterval(500);
    connect(&m_renew, &QTimer::timeout, this, &ChildLock::update);
}

ChildLock::~ChildLock() {
    letGo();
}

bool ChildLock::askParents() {
    if (!m_on)
        return true;
    if (m_gateOpen)
        return false;
    m_gateOpen = true;
    const auto closed = qScopeGuard([this] { m_gateOpen = false; });
    GateDialog gate(m_gate, m_window);
    const bool passed = gate.exec() == QDialog::Accepted;
    // Back in front, so the lock holds again even where no window manager hands the focus back.
    m_window->activateWindow();
    return passed;
}

void ChildLock::setGrab(std::unique_ptr<InputGrab> grab) {
    letGo();
    m_grab = std::move(grab);
    update();
}

void ChildLock::setOn(bool on) {
    m_on = on;
    // Only while the lock is on does it look at every window shown and hidden.
    if (on && !m_watching) {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &ChildLock::updateSoon);
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &ChildLock::updateSoon);
    } else if (!on && m_watching) {
        qApp->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
    }
    m_watching = on;
    update();
}

bool ChildLock::wanted() const {
    const QWindow* window = m_window->windowHandle();
    return m_on && window && m_window->isVisible() && !m_window->isMinimized() &&
           QGuiApplication::focusWindow() == window && !QGuiApplication::modalWindow();
}

void ChildLock::update() {
    // A menu of the window holds the pointer and the keyboard itself while it is open; it lets
    // them go when it closes, and then the lock takes them back.
    if (QApplication::activePopupWidget())
        return;
    if (!wanted() || !m_grab->possible()) {
        m_renew.stop();
        letGo();
        return;
    }
    m_holding = m_grab->take(m_window->windowHandle());
    if (!m_renew.isActive())
        m_renew.start();
}

void ChildLock::updateSoon() {
    // After Qt has finished with the change (a menu drops its grab once it is hidden).
    QTimer::singleShot(0, this, &ChildLock::update);
}

void ChildLock::bringBack(QWidget* minimised) {
    if (!m_on)
        return;
    for (QWidget* window : {m_window, minimised})
        if (window && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    QWidget* front = QApplication::activeModalWidget();
    (front ? front : m_window)->activateWindow();
}

void ChildLock::letGo() {
    if (m_holding)
        m_grab->release();
    m_holding = false;
}

bool ChildLock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) {
            // The gate's title bar may have a minimise button, and the window manager hides the
            // window below with it: the child would be on the desktop. Nothing of a locked
            // program stays minimised.
            if (widget->isMinimized())
                QTimer::singleShot(0, this, [this, minimised = QPointer<QWidget>(widget)] {
                    bringBack(minimised);
                });
            updateSoon();
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            updateSoon();
        break;
    default:
        break;
    }
    return false;
}

} // namespace app
