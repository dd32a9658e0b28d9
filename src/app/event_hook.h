#pragma once
#include <QEvent>
#include <QObject>
#include <functional>

namespace app {

// Calls back when a watched object receives one of the given events: the way the window listens
// to controls that have no signal for what it needs (a press on a picture, a click anywhere in
// the tree). The callback says whether the event is used up.
class EventHook : public QObject {
public:
    using Callback = std::function<bool(QEvent*)>;
    EventHook(QObject* target, std::initializer_list<QEvent::Type> types, Callback callback)
        : QObject(target)
        , m_types(types)
        , m_callback(std::move(callback)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        for (QEvent::Type t : m_types)
            if (event->type() == t)
                return m_callback(event);
        return false;
    }

private:
    std::vector<QEvent::Type> m_types;
    Callback m_callback;
};

} // namespace app
