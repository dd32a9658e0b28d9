#include "app/paint_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace app {

PaintBox::PaintBox(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PaintBox1"));
    setMouseTracking(true);
    // The page covers what it covers; the rest of the area shows the white panel behind.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PaintBox::paintEvent(QPaintEvent*) {
    if (!m_page || m_page->isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, *m_page); // one unscaled copy of the whole page
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    emit pressed(event->button(), event->position().toPoint());
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click arrives as a second press, followed by its release.
    emit pressed(event->button(), event->position().toPoint());
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
    emit moved(event->buttons(), event->position().toPoint());
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
    emit released(event->button(), event->position().toPoint());
}

} // namespace app
