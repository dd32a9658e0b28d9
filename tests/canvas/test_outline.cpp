// The page's own lines stay on top: the brush, the spray, the eraser and the stamps paint under
// the outline a page had when it was loaded, through turns, the history and Clear.
#include "canvas/brush_tool.h"
#include "canvas/effects.h"
#include "canvas/eraser_tool.h"
#include "canvas/page.h"
#include "canvas/spray_tool.h"
#include "canvas/stamp_tool.h"
#include "core/random_source.h"
#include "test_registry.h"

#include <QTest>
#include <functional>

using canvas::ToolSettings;

namespace {

constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb White = qRgb(255, 255, 255);

// A 90 x 70 page coloured pale yellow, with a black line `width` pixels wide: upright from
// x = 40, or lying from y = 30.
QImage linePage(int width, bool upright = true) {
    QImage page(90, 70, QImage::Format_RGB32);
    page.fill(qRgb(255, 255, 200));
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((upright ? x - 40 : y - 30) >= 0 && (upright ? x - 40 : y - 30) < width)
                page.setPixel(x, y, Black);
    return page;
}

// A 50 x 50 red stamp; its pixel (1, 1) names the ground, so it is another colour.
QImage redStamp() {
    QImage stamp(50, 50, QImage::Format_ARGB32);
    stamp.fill(qRgb(255, 0, 0));
    stamp.setPixel(1, 1, qRgb(0, 255, 0));
    return stamp;
}

struct Stroke {
    const char* name;
    int penSize;
    std::function<void(canvas::Page&, const ToolSettings&)> run;
};

// Each tool dragged (or pressed) across the upright line.
const std::vector<Stroke>& strokes() {
    static const std::vector<Stroke> table = {
        {"brush", 15,
         [](canvas::Page& page, const ToolSettings& s) {
             canvas::BrushTool brush;
             brush.press(page, {15, 35}, s);
             brush.move(page, {45, 30}, s);
             brush.move(page, {75, 40}, s);
             brush.release(page, {75, 40}, s);
         }},
        {"spray", 20,
         [](canvas::Page& page, const ToolSettings& s) {
             canvas::SprayTool spray;
             spray.press(page, {42, 35}, s);
             for (int i = 0; i < 6; ++i)
                 spray.move(page, {42, 35}, s);
             spray.release(page, {42, 35}, s);
         }},
        {"eraser", 10,
         [](canvas::Page& page, const ToolSettings& s) {
             canvas::EraserTool eraser;
             eraser.press(page, {30, 20}, s);
             eraser.move(page, {42, 35}, s);
             eraser.release(page, {55, 50}, s);
         }},
        {"stamp", 25,
         [](canvas::Page& page, const ToolSettings& s) {
             canvas::StampTool stamp;
             stamp.press(page, {45, 95}, s); // the turned stamp's middle lies about (55, 55)
         }},
    };
    return table;
}

ToolSettings settingsFor(const Stroke& stroke, bool keep) {
    ToolSettings s;
    s.colour = 0x00FF00; // green
    s.penSize = stroke.penSize;
    s.keepOutline = keep;
    s.stamps = {1, [](int) { return redStamp(); }};
    return s;
}

// The page after the stroke, on a fresh page loaded from `original`, the random draws the same.
QImage afterStroke(const QImage& original, const Stroke& stroke, bool keep) {
    core::RandomSource::instance().setFixedSeed(7);
    canvas::Page page;
    page.LoadPage(original);
    stroke.run(page, settingsFor(stroke, keep));
    return page.PageBitmap();
}

// How many of the black pixels of `lines` are not black on `page`.
int linesLost(const QImage& page, const QImage& lines) {
    int lost = 0;
    for (int y = 0; y < lines.height(); ++y)
        for (int x = 0; x < lines.width(); ++x)
            if (lines.pixel(x, y) == Black && page.pixel(x, y) != Black)
                ++lost;
    return lost;
}

// A brush stroke from one side of the page to the other, across the middle.
void scribble(canvas::Page& page, bool keep) {
    ToolSettings s;
    s.colour = 0x0000FF; // red
    s.penSize = 9;
    s.keepOutline = keep;
    canvas::BrushTool brush;
    brush.press(page, {2, 35}, s);
    brush.move(page, {87, 35}, s);
    brush.move(page, {45, 2}, s);
    brush.move(page, {45, 67}, s);
    brush.release(page, {45, 67}, s);
}

} // namespace

class TestOutline : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { core::RandomSource::instance().clearFixedSeed(); }

    // With the option on, every outline pixel stays black and every other pixel is what the
    // option off gives, which is the tools' own result.
    void toolsPaintUnderTheLines_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("width");
        for (int i = 0; i < int(strokes().size()); ++i)
            for (const int width : {1, 5})
                QTest::addRow("%s across a %d px line", strokes()[size_t(i)].name, width)
                    << i << width;
    }
    void toolsPaintUnderTheLines() {
        QFETCH(int, tool);
        QFETCH(int, width);
        const Stroke& stroke = strokes()[size_t(tool)];
        const QImage original = linePage(width);
        const QImage off = afterStroke(original, stroke, false);
        const QImage on = afterStroke(original, stroke, true);
        QVERIFY(linesLost(off, original) > 0); // the stroke does cross the line
        QCOMPARE(linesLost(on, original), 0);
        QImage expected = off;
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x)
                if (original.pixel(x, y) == Black)
                    expected.setPixel(x, y, Black);
        QCOMPARE(on, expected);
        QVERIFY(on != original);
    }

    // The outline turns with the page, each history state keeps its own page's outline (a page
    // opened without a reset has its own), and Clear takes the clean page's again.
    void theOutlineFollowsThePage() {
        const QImage upright = linePage(3);
        const QImage lying = linePage(3, false);
        const QSize area = upright.size();
        canvas::Page page;
        page.LoadPage(upright);

        page.RotatePage();
        QImage turned = upright.mirrored(true, true);
        scribble(page, true);
        QCOMPARE(linesLost(page.PageBitmap(), turned), 0);
        QVERIFY(linesLost(page.PageBitmap(), upright) > 0); // where the line was, paint
        page.RecordStep(area);

        page.LoadPage(lying); // another page, the history goes on
        scribble(page, true);
        QCOMPARE(linesLost(page.PageBitmap(), lying), 0);
        QVERIFY(linesLost(page.PageBitmap(), turned) > 0);
        page.RecordStep(area);

        QVERIFY(page.StepBack() && page.StepBack()); // the turned page with its scribble
        scribble(page, true);
        QCOMPARE(linesLost(page.PageBitmap(), turned), 0);
        page.RecordStep(area);

        page.ClearPage(upright, area);
        scribble(page, true);
        QCOMPARE(linesLost(page.PageBitmap(), upright), 0);
        QVERIFY(page.StepBack() && page.StepForward());
        scribble(page, true);
        QCOMPARE(linesLost(page.PageBitmap(), upright), 0);
    }

    // Where an effect has changed a line, the tools paint over it as anywhere else: no black
    // comes back where the page no longer has it.
    void aLineAnEffectChangedIsPaintedOver() {
        const QImage original = linePage(3);
        canvas::Page page;
        page.LoadPage(original);
        page.paint([](QImage& bitmap) {
            canvas::InvertEffect(bitmap);
            return bitmap.rect();
        });
        scribble(page, true);
        const QImage& now = page.PageBitmap();
        for (int x = 40; x < 43; ++x)
            QCOMPARE(now.pixel(x, 35), qRgb(255, 0, 0));
        QCOMPARE(now.pixel(40, 60), White); // inverted, untouched by the stroke
    }
};

RASKRASKA_TEST(TestOutline)
#include "test_outline.moc"
