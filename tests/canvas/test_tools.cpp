// The freehand tools and the shapes on small pages: what a press, the moves and the release
// leave on the page, and what they only show over it.
#include "art.h"
#include "canvas/brush_tool.h"
#include "canvas/eraser_tool.h"
#include "canvas/flood_fill.h"
#include "canvas/page.h"
#include "canvas/shape_outline.h"
#include "canvas/shape_tool.h"
#include "canvas/spray_tool.h"
#include "core/random_source.h"
#include "test_registry.h"

#include <QPainterPath>
#include <QTest>

using canvas::ToolSettings;

namespace {

QImage filled(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

canvas::Page pageOf(QSize size, QRgb colour = qRgb(255, 255, 255)) {
    canvas::Page page;
    page.setPageBitmap(filled(size, colour));
    page.ResetHistory();
    return page;
}

ToolSettings pen(int size, core::TColor colour = 0x0000FF) {
    ToolSettings s;
    s.penSize = size;
    s.colour = colour;
    return s;
}

// The pixels of an image that differ from a colour, as a rectangle and a count.
std::pair<QRect, int> differing(const QImage& image, QRgb from) {
    QRect box;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) != (from | 0xFF000000u)) {
                box |= QRect(x, y, 1, 1);
                ++count;
            }
    }
    return {box, count};
}

// The points of a path's first subpath, as whole pixels.
QList<QPoint> vertices(const QPainterPath& path) {
    QList<QPoint> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i)).toPoint();
    return points;
}

} // namespace

class TestTools : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { core::RandomSource::instance().clearFixedSeed(); }

    // A brush line is exactly the pen size wide, with round ends; a click leaves no mark.
    void brushWidthAndRoundEnds_data() {
        QTest::addColumn<int>("size");
        for (int size : {10, 25, 50, 70})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void brushWidthAndRoundEnds() {
        QFETCH(int, size);
        canvas::Page page = pageOf({200, 160});
        canvas::BrushTool brush;
        const ToolSettings settings = pen(size);
        QVERIFY(brush.press(page, {60, 80}, settings).strokeStarted);
        const QImage before = page.PageBitmap();
        QVERIFY(brush.release(page, {60, 80}, settings).changed.isEmpty());
        QCOMPARE(page.PageBitmap(), before); // a click without a move draws nothing

        brush.press(page, {60, 80}, settings);
        const QRect changed = brush.move(page, {140, 80}, settings).changed;
        const auto [box, count] = differing(page.PageBitmap(), qRgb(255, 255, 255));
        QCOMPARE(changed, box);
        // Across the middle: exactly `size` rows; along the line: the ends reach size / 2 out.
        int across = 0;
        for (int y = 0; y < 160; ++y)
            across += page.PageBitmap().pixel(100, y) == qRgb(255, 0, 0);
        QCOMPARE(across, size);
        QCOMPARE(box.width(), 80 + size);
        QCOMPARE(box.height(), size);
        // Round, not square: the corner of the box is left white.
        QCOMPARE(page.PageBitmap().pixel(box.topLeft()), qRgb(255, 255, 255));
        QVERIFY(count < 80 * size + size * size);
    }

    // A diagonal line has the same width across as a straight one, within a pixel.
    void brushDiagonalKeepsItsWidth() {
        canvas::Page page = pageOf({200, 200});
        canvas::BrushTool brush;
        brush.press(page, {40, 40}, pen(25));
        brush.move(page, {160, 160}, pen(25));
        // Along the perpendicular through the middle, x + y = 200, whose pixels lie a diagonal
        // step (the square root of 2) apart.
        int across = 0;
        for (int x = 60; x <= 140; ++x)
            across += page.PageBitmap().pixel(x, 200 - x) == qRgb(255, 0, 0);
        QVERIFY2(std::abs(across * std::sqrt(2.0) - 25) <= 1.5,
                 qPrintable(QString::number(across)));
    }

    // Multicolour: each segment takes its own colour 0..99999 (blue 0 or 1) and reports it.
    void brushMulticolourPerSegment() {
        core::RandomSource::instance().setFixedSeed(5);
        canvas::Page page = pageOf({120, 40});
        canvas::BrushTool brush;
        ToolSettings settings = pen(10);
        settings.multicolour = true;
        brush.press(page, {10, 20}, settings);
        const auto first = brush.move(page, {50, 20}, settings).colour;
        const auto second = brush.move(page, {100, 20}, settings).colour;
        QVERIFY(first && second && *first != *second);
        QVERIFY(*first < 100000 && *second < 100000);
        QCOMPARE(page.PageBitmap().pixel(30, 20), core::toQRgb(*first));
        QCOMPARE(page.PageBitmap().pixel(80, 20), core::toQRgb(*second));
    }

    // A click with the eraser at size 10 gives one white 20 x 20 square; its outline shows only
    // while the button is held.
    void eraserClickAndOutline() {
        canvas::Page page = pageOf({60, 50}, qRgb(0, 0, 0));
        canvas::EraserTool eraser;
        const ToolSettings settings = pen(10);
        eraser.press(page, {30, 25}, settings);
        QCOMPARE(eraser.overlayRect(), QRect(20, 15, 20, 20));
        eraser.release(page, {30, 25}, settings);
        QVERIFY(eraser.overlayRect().isEmpty());
        const auto [box, count] = differing(page.PageBitmap(), qRgb(0, 0, 0));
        QCOMPARE(box, QRect(20, 15, 20, 20));
        QCOMPARE(count, 400);
        QCOMPARE(page.PageBitmap().pixel(20, 15), qRgb(255, 255, 255)); // pure white, fillable
    }

    // Squares go only where the pointer was reported: a fast move leaves gaps.
    void eraserSquaresAtEventsOnly() {
        canvas::Page page = pageOf({200, 40}, qRgb(0, 0, 0));
        canvas::EraserTool eraser;
        eraser.press(page, {20, 20}, pen(10));
        eraser.move(page, {100, 20}, pen(10));
        eraser.release(page, {180, 20}, pen(10));
        QCOMPARE(differing(page.PageBitmap(), qRgb(0, 0, 0)).second, 3 * 400);
        QCOMPARE(page.PageBitmap().pixel(60, 20), qRgb(0, 0, 0));
    }

    // A spray press sets at most 101 pixels and a move at most 202 more, all within the radius
    // (give or take the rounding of each dot), denser near the centre.
    void sprayDots() {
        core::RandomSource::instance().setFixedSeed(17);
        canvas::Page page = pageOf({200, 200});
        canvas::SprayTool spray;
        const ToolSettings settings = pen(25);
        const QRect first = spray.press(page, {100, 100}, settings).changed;
        const auto [box, afterPress] = differing(page.PageBitmap(), qRgb(255, 255, 255));
        QVERIFY(afterPress > 80 && afterPress <= 101);
        QVERIFY(first.contains(box));
        spray.move(page, {100, 100}, settings);
        const int afterMove = differing(page.PageBitmap(), qRgb(255, 255, 255)).second;
        QVERIFY(afterMove > afterPress && afterMove <= afterPress + 202);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (page.PageBitmap().pixel(x, y) != qRgb(255, 255, 255))
                    QVERIFY(std::hypot(x - 100, y - 100) <= 25.5);
        // Dots near the edge fall off the page and are dropped.
        canvas::Page corner = pageOf({10, 10});
        spray.press(corner, {0, 0}, settings);
        QVERIFY(differing(corner.PageBitmap(), qRgb(255, 255, 255)).second < 101);
    }

    // Multicolour: a press takes a shade of red 0..255, each move a colour of random parts.
    void sprayMulticolour() {
        core::RandomSource::instance().setFixedSeed(3);
        canvas::Page page = pageOf({60, 60});
        canvas::SprayTool spray;
        ToolSettings settings = pen(10);
        settings.multicolour = true;
        const auto pressed = spray.press(page, {30, 30}, settings).colour;
        QVERIFY(pressed && *pressed <= 255);
        const auto moved = spray.move(page, {30, 30}, settings).colour;
        QVERIFY(moved && *moved <= 0xFFFFFF && *moved != *pressed);
    }

    // The outline of each shape from the press point to the pointer, dragged right and down,
    // and left and up.
    void shapeVertices_data() {
        using namespace core::shape;
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QList<QPoint>>("vertices");
        using P = QList<QPoint>;
        QTest::newRow("trapezium") << Trapezium << QPoint(0, 0) << QPoint(100, 60)
                                   << P{{0, 60}, {100, 60}, {75, 0}, {25, 0}, {0, 60}};
        QTest::newRow("hexagon") << Polygon << QPoint(0, 0) << QPoint(100, 60)
                                 << P{{25, 0},  {75, 0}, {100, 30}, {75, 60},
                                      {25, 60}, {0, 30}, {25, 0}};
        QTest::newRow("triangle, apex down") << Triangle << QPoint(10, 10) << QPoint(110, 70)
                                             << P{{10, 10}, {60, 70}, {110, 10}, {10, 10}};
        QTest::newRow("triangle dragged up: apex up")
            << Triangle << QPoint(10, 70) << QPoint(110, 10)
            << P{{10, 70}, {60, 10}, {110, 70}, {10, 70}};
        QTest::newRow("rhombus dragged left and up")
            << Rhombus << QPoint(100, 80) << QPoint(0, 0)
            << P{{50, 80}, {100, 40}, {50, 0}, {0, 40}, {50, 80}};
        // Divisions truncate toward zero: -7 div 4 is -1, not -2.
        QTest::newRow("trapezium dragged left, truncated quarter")
            << Trapezium << QPoint(7, 0) << QPoint(0, 10)
            << P{{7, 10}, {0, 10}, {1, 0}, {6, 0}, {7, 10}};
        QTest::newRow("line") << Line << QPoint(5, 6) << QPoint(70, 40) << P{{5, 6}, {70, 40}};
        QTest::newRow("rectangle, not forced square")
            << Square << QPoint(10, 10) << QPoint(110, 40)
            << P{{10, 10}, {110, 10}, {110, 40}, {10, 40}, {10, 10}};
        QTest::newRow("rectangle dragged left and up")
            << Square << QPoint(110, 40) << QPoint(10, 10)
            << P{{10, 10}, {110, 10}, {110, 40}, {10, 40}, {10, 10}};
    }
    void shapeVertices() {
        QFETCH(QString, shape);
        QFETCH(QPoint, press);
        QFETCH(QPoint, pointer);
        QTEST(vertices(canvas::shapeOutline(shape, press, pointer)), "vertices");
    }

    // The circle's box: only the vertical drag counts.
    void circleBox_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRectF>("box");
        QTest::newRow("100 down, 300 right")
            << QPoint(50, 50) << QPoint(350, 150) << QRectF(50, 50, 100, 100);
        QTest::newRow("dragged up")
            << QPoint(50, 150) << QPoint(60, 110) << QRectF(10, 110, 40, 40);
        QTest::newRow("only sideways: diameter 0, nothing to draw")
            << QPoint(50, 50) << QPoint(300, 50) << QRectF();
    }
    void circleBox() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, pointer);
        QTEST(canvas::shapeOutline(core::shape::Circle, press, pointer).boundingRect(), "box");
    }

    // Every outline is pure black and 2 pixels wide whatever the colour, and a fill of either
    // kind inside it stops there.
    void outlinesBoundFills_data() {
        QTest::addColumn<QString>("shape");
        for (const QString& s :
             {core::shape::Square, core::shape::Circle, core::shape::Triangle, core::shape::Rhombus,
              core::shape::Polygon, core::shape::Trapezium})
            QTest::newRow(qPrintable(s)) << s;
    }
    void outlinesBoundFills() {
        QFETCH(QString, shape);
        canvas::Page page = pageOf({140, 120}, qRgb(255, 255, 0));
        canvas::ShapeTool tool;
        ToolSettings settings = pen(70, 0x00FF00);
        settings.shape = shape;
        tool.press(page, {20, 10}, settings);
        tool.move(page, {120, 110}, settings);
        tool.release(page, {10, 10}, settings);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 140; ++x) {
                const QRgb p = page.PageBitmap().pixel(x, y);
                QVERIFY(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 0));
            }
        // 2 pixels across the left side of the rectangle.
        if (shape == core::shape::Square) {
            QCOMPARE(page.PageBitmap().pixel(18, 60), qRgb(255, 255, 0));
            QCOMPARE(page.PageBitmap().pixel(19, 60), qRgb(0, 0, 0));
            QCOMPARE(page.PageBitmap().pixel(20, 60), qRgb(0, 0, 0));
            QCOMPARE(page.PageBitmap().pixel(21, 60), qRgb(255, 255, 0));
        }
        QImage bitmap = page.PageBitmap();
        QVERIFY(canvas::FloodFill::fill(bitmap, {70, 70}, qRgb(0, 0, 0),
                                        canvas::FloodFill::Style::Border, {qRgb(255, 0, 0)}));
        QCOMPARE(bitmap.pixel(1, 1), qRgb(255, 255, 0)); // the outside stays as it was
    }

    // While the button is held only the overlay shows the outline; the release keeps the outline
    // of the last move, not one to the release point; a press and release alone change nothing.
    void shapeRubberBand() {
        canvas::Page page = pageOf({100, 100});
        const QImage white = page.PageBitmap();
        canvas::ShapeTool tool;
        ToolSettings settings;
        settings.shape = core::shape::Line;
        tool.press(page, {10, 10}, settings);
        QVERIFY(tool.release(page, {90, 90}, settings).changed.isEmpty());
        QCOMPARE(page.PageBitmap(), white);

        tool.press(page, {10, 10}, settings);
        tool.move(page, {90, 10}, settings);
        QCOMPARE(page.PageBitmap(), white);
        QVERIFY(tool.overlayRect().contains(QRect(9, 9, 82, 2))); // the band covers the line
        tool.release(page, {10, 90}, settings);
        QVERIFY(tool.overlayRect().isEmpty());
        QCOMPARE(page.PageBitmap().pixel(50, 10), qRgb(0, 0, 0));
        QCOMPARE(page.PageBitmap().pixel(10, 50), qRgb(255, 255, 255));
    }
};
RASKRASKA_TEST(TestTools)
#include "test_tools.moc"
