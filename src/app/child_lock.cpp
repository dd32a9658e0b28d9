#include "app/child_lock.h"

#include "app/gate_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

namespace app {

namespace {

// The windows a person moves between: not a menu, a tooltip or the splash.
bool isOwnWindow(const QWidget* widget) {
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

// The window of ours a window handle shows: the main window or one it owns (a dialog, a box
// opened over another of its windows). A window of the program that belongs to none of them is
// treated as another program's.
bool ownedBy(const QWidget* main, const QWindow* window) {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) {
            for (; w; w = w->parentWidget())
                if (w == main)
                    return true;
            return false;
        }
    return false;
}

} // namespace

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
    if (!m_on || m_parents > 0)
        return true;
    if (m_gateOpen)
        return false;
    m_gateOpen = true;
    const auto closed = qScopeGuard([this] { m_gateOpen = false; });
    // Over the window in front (the film window, a box), so it never opens behind it.
    QWidget* over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    GateDialog gate(m_gate, over ? over : m_window);
    return gate.exec() == QDialog::Accepted;
}

bool ChildLock::forParents(const std::function<void()>& command) {
    if (!askParents())
        return false;
    ++m_parents;
    update(); // an adult is here: nothing is held while the command runs
    const auto done = qScopeGuard([this] {
        --m_parents;
        updateSoon();
    });
    command();
    return true;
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

QWindow* ChildLock::keysWindow() const {
    const QWindow* main = m_window->windowHandle();
    if (!m_on || m_parents > 0 || !main || !m_window->isVisible() || m_window->isMinimized())
        return nullptr;
    // No window of ours has the focus: another program's window is in front.
    QWindow* focus = QGuiApplication::focusWindow();
    if (!focus || !ownedBy(m_window, focus))
        return nullptr;
    // A modal window of ours (the gate, a box) takes the keys even before the window manager has
    // given it the focus.
    QWindow* modal = QGuiApplication::modalWindow();
    return modal && modal->isVisible() ? modal : focus;
}

void ChildLock::update() {
    // A menu of the window holds the pointer and the keyboard itself while it is open; it lets
    // them go when it closes, and then the lock takes them back.
    if (QApplication::activePopupWidget())
        return;
    QWindow* keys = keysWindow();
    if (!keys || !m_grab->possible()) {
        m_renew.stop();
        letGo();
        return;
    }
    // The pointer stays over the main window, which covers its whole screen.
    m_holding = m_grab->take(keys, m_window->windowHandle());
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

void ChildLock::bringFront(QWidget* owner) {
    if (!m_on || !m_window->isVisible())
        return;
    QWidget* front = QApplication::activeModalWidget();
    if (!front && owner && owner->window()->isVisible() && !owner->window()->isMinimized())
        front = owner->window();
    if (!front)
        front = m_window;
    front->raise();
    front->activateWindow();
    update();
}

void ChildLock::letGo() {
    if (m_holding)
        m_grab->release();
    m_holding = false;
}

bool ChildLock::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (widget->isWindow()) {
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
    case QEvent::Hide:
        // A window of ours closed (a box answered, the film window's "Закрыть"): the window
        // manager may hand the focus to no one, or to another program.
        if (widget != m_window && isOwnWindow(widget))
            QTimer::singleShot(0, this, [this, owner = QPointer<QWidget>(widget->parentWidget())] {
                bringFront(owner);
            });
        if (widget->isWindow())
            updateSoon();
        break;
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (widget->isWindow())
            updateSoon();
        break;
    default:
        break;
    }
    return false;
}

} // namespace app
