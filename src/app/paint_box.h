#pragma once
#include <QImage>
#include <QWidget>

namespace app {

// The drawing area: shows the page unscaled at its top left and hands the pointer to the window.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    // The page is owned by the canvas; the box only draws it.
    void setPage(const QImage* page) { m_page = page; }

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
};

} // namespace app
