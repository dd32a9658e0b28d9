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

void PaintBox::paintEvent(QPaintEvent* event) {
    if (!m_page || m_page->isNull())
        return;
    QPainter painter(this);
    // The page unscaled at (0, 0); only the part asked for, so a stroke redraws its own pixels.
    const QRect part = event->rect().intersected(m_page->rect());
    if (!part.isEmpty())
        painter.drawImage(part.topLeft(), *m_page, part);
    if (m_overlay)
        m_overlay(painter);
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
