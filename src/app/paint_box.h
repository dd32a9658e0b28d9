#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

namespace app {

// The drawing area: shows the page unscaled at its top left, then what the current tool shows
// over it (never part of the page), and hands the pointer to the window.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    // The page is owned by the canvas; the box only draws it.
    void setPage(const QImage* page) { m_page = page; }
    void setOverlay(std::function<void(QPainter&)> overlay) { m_overlay = std::move(overlay); }

signals:
    void pressed(Qt::MouseButton button, QPoint at);
    void moved(Qt::MouseButtons buttons, QPoint at);
    void released(Qt::MouseButton button, QPoint at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage* m_page = nullptr;
    std::function<void(QPainter&)> m_overlay;
};

} // namespace app
