/*
 * Lays out picture boxes between two arrows and draws into them the items of a list that m_strip
 * scrolls over. Each box has an image in m_pictures: drawBox() paints the item into it, frameBox()
 * may add a frame on top, and showBox() puts it on the label, so they run in that order. fillRow()
 * gives the strip the list's size; scrolling and choosing redraw from it. A click goes out through
 * onChoose and marks nothing by itself: choose() does that when called from outside.
 */
#include "app/thumbnail_row.h"

#include "app/design_scale.h"
#include "app/event_hook.h"
#include "app/guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace app {

namespace {

constexpr int BoxSide = 80;
constexpr int BoxPitch = 79; // neighbouring boxes share an edge pixel

// Two chevrons pointing the way the row moves.
QIcon arrowIcon(bool back) {
    QPixmap pixmap(48, 96);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(30, 60, 160), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int x : {8, 24}) {
        // For x = 8 the back chevron has its tip at 8 and its tail at 24; the other arrow swaps
        // the two and points right.
        const int tip = back ? x : x + 16, tail = back ? x + 16 : x;
        painter.drawPolyline(QPolygon({QPoint(tail, 30), QPoint(tip, 48), QPoint(tail, 66)}));
    }
    return QIcon(pixmap);
}

QToolButton* arrow(QWidget* parent, const char* name, bool back, QSize size) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(arrowIcon(back));
    b->setFocusPolicy(Qt::NoFocus);
    design::fixedSize(b, size);
    design::iconSize(b, {24, 48});
    return b;
}

} // namespace

ThumbnailRow::ThumbnailRow(const ThumbnailRowSpec& spec, QWidget* parent)
    : QWidget(parent)
    , m_spec(spec) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QToolButton* back = arrow(this, spec.back, true, {33, 81});
    row->addWidget(back);

    auto* boxes = new QWidget(this);
    boxes->setObjectName(QLatin1String(spec.boxes));
    boxes->setAttribute(Qt::WA_StyledBackground, true);
    boxes->setStyleSheet(QStringLiteral("#%1 { border: 1px inset #a0a0a0; background: white; }")
                             .arg(QLatin1String(spec.boxes)));
    // Five boxes take 79 * 4 + 80 + 1 = 397 units across.
    design::fixedSize(boxes, {BoxPitch * (BoxCount - 1) + BoxSide + 1, 81});
    for (int n = 1; n <= BoxCount; ++n) {
        auto* box = new QLabel(boxes);
        box->setObjectName(QLatin1String(spec.box) + QString::number(n));
        box->setScaledContents(true); // the picture is stretched into the box
        box->setCursor(Qt::PointingHandCursor);
        design::geometry(box, {BoxPitch * (n - 1), 0, BoxSide, BoxSide});
        new EventHook(box, {QEvent::MouseButtonRelease}, [this, box, n](QEvent* e) {
            const auto* release = static_cast<QMouseEvent*>(e);
            // A release that has slid off the box chooses nothing; onChoose is looked up at the
            // click, so it may be set after construction.
            if (box->rect().contains(release->position().toPoint()) && onChoose)
                guarded([&] { onChoose(n); });
            return true;
        });
        m_boxes[size_t(n - 1)] = box;
    }
    row->addWidget(boxes);

    QToolButton* on = arrow(this, spec.on, false, {33, 84});
    row->addWidget(on);
    auto* load = new QPushButton(QStringLiteral("Заг"), this);
    load->setObjectName(QLatin1String(spec.load));
    // A hidden widget takes no room in the layout but can still be clicked from code.
    load->hide();
    row->addStretch(1);
}

// Starting from a new image drops any frame drawn earlier, so scrolling also clears the red mark;
// a box with no item or a null image stays white.
void ThumbnailRow::drawBox(int box) {
    // A fresh white picture of the list's size, then the item stretched over it.
    QImage& picture = m_pictures[size_t(box - 1)];
    picture = QImage(m_spec.picture, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (const int item = m_strip.itemInBox(box); item >= 0 && m_spec.item) {
        if (const QImage image = m_spec.item(item); !image.isNull()) {
            QPainter painter(&picture);
            painter.drawImage(picture.rect(), image);
        }
    }
}

void ThumbnailRow::frameBox(int box, QColor colour, int width) {
    QImage& picture = m_pictures[size_t(box - 1)];
    QPainter painter(&picture);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // With a pen, drawRect() reaches one further than the size given: for a frameEnd of 78 the
    // rectangle is 77 wide and its outline runs from 1 to 78.
    painter.drawRect(QRect(1, 1, m_spec.frameEnd - 1, m_spec.frameEnd - 1));
}

void ThumbnailRow::showBox(int box) {
    m_boxes[size_t(box - 1)]->setPixmap(QPixmap::fromImage(m_pictures[size_t(box - 1)]));
}

void ThumbnailRow::redrawRow() {
    for (int n = 1; n <= m_strip.BoxCount && n <= BoxCount; ++n) {
        drawBox(n);
        showBox(n);
    }
}

void ThumbnailRow::fillRow() {
    m_strip.fill(m_spec.total, BoxCount);
    redrawRow();
}

void ThumbnailRow::scrollBack() {
    if (m_strip.scrollBack())
        redrawRow();
}

void ThumbnailRow::scrollOn() {
    if (m_strip.scrollOn())
        redrawRow();
}

int ThumbnailRow::choose(int box) {
    for (int m = 1; m <= BoxCount; ++m) {
        drawBox(m);
        // drawBox() has already removed earlier frames; the white one covers the picture's edge,
        // in the chosen box too, where the red one then goes over it.
        if (m_spec.wipeFrames)
            frameBox(m, Qt::white, m_spec.frameWidth);
        if (m == box)
            frameBox(m, Qt::red, m_spec.frameWidth);
        showBox(m);
    }
    return m_strip.choiceOfBox(box);
}

} // namespace app
