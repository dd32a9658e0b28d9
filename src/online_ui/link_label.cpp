/*
 * Turns a QLabel into a link: a left button released inside the label emits clicked(), and a
 * release dragged outside it does nothing.
 */
#include "online_ui/link_label.h"

#include <QMouseEvent>

namespace online {

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent) {
    setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace online
