// Stamps on small pages: the set's pictures, the turn, what is left out and what is blended; and
// the texture fill whose picture is missing.
#include "art.h"
#include "canvas/fill_tool.h"
#include "canvas/page.h"
#include "canvas/stamp_tool.h"
#include "core/random_source.h"
#include "test_registry.h"

#include <QTest>

namespace {

// A fixed seed whose first draws give `picks` (each with its bound) in order.
quint64 seedDrawing(const std::vector<std::pair<int, int>>& picks) {
    auto& random = core::RandomSource::instance();
    for (quint64 seed = 0;; ++seed) {
        random.setFixedSeed(seed);
        bool all = true;
        for (const auto& [bound, want] : picks)
            all = all && random.below(bound) == want;
        if (all) {
            random.setFixedSeed(seed);
            return seed;
        }
    }
}

canvas::Page pageOf(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    canvas::Page page;
    page.setPageBitmap(image);
    return page;
}

// A 30 x 20 stamp: a red block on a white ground, or the same block on a transparent ground.
QImage blockStamp(bool transparentGround) {
    QImage stamp(30, 20, QImage::Format_ARGB32);
    stamp.fill(transparentGround ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255));
    for (int y = 5; y < 15; ++y) {
        auto* row = reinterpret_cast<QRgb*>(stamp.scanLine(y));
        std::fill(row + 8, row + 22, qRgb(255, 0, 0));
    }
    return stamp;
}

} // namespace

class TestStamps : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { core::RandomSource::instance().clearFixedSeed(); }

    // Turned by a whole angle, only the picture prints: neither its ground nor the white corners
    // the turn uncovers reach a coloured page.
    void onlyThePicturePrints_data() {
        QTest::addColumn<bool>("transparentGround");
        QTest::addColumn<int>("angle");
        for (int angle : {0, 45, 90, 200}) {
            QTest::addRow("white ground, %d", angle) << false << angle;
            QTest::addRow("transparent ground, %d", angle) << true << angle;
        }
    }
    void onlyThePicturePrints() {
        QFETCH(bool, transparentGround);
        QFETCH(int, angle);
        seedDrawing({{360, angle}});
        canvas::Page page = pageOf({80, 90}, qRgb(0, 128, 0));
        const QImage stamp = blockStamp(transparentGround);
        const QRect covered = canvas::StampTool::PlaceStamp(page, {40, 100}, &stamp);
        QVERIFY(covered.contains(QPoint(20, 30)));
        int red = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 80; ++x) {
                const QRgb p = page.PageBitmap().pixel(x, y);
                QVERIFY2(p == qRgb(0, 128, 0) || p == qRgb(255, 0, 0),
                         qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(p, 8, 16)));
                red += p == qRgb(255, 0, 0);
            }
        // The block's 140 pixels, give or take the nearest-pixel sampling of a turn.
        QVERIFY2(std::abs(red - 140) <= 14, qPrintable(QString::number(red)));
    }

    // Soft edges blend with what is under them; opaque pixels replace it.
    void alphaBlendsWithThePage() {
        seedDrawing({{360, 0}});
        canvas::Page page = pageOf({4, 3}, qRgb(0, 0, 200));
        QImage stamp(3, 3, QImage::Format_ARGB32);
        stamp.fill(qRgba(0, 0, 0, 0));
        stamp.setPixel(0, 0, qRgba(255, 255, 255, 255));
        stamp.setPixel(2, 0, qRgba(200, 0, 0, 128));
        canvas::StampTool::PlaceStamp(page, {21, 70}, &stamp); // top left at (1, 0)
        const QImage& p = page.PageBitmap();
        QCOMPARE(p.pixel(1, 0), qRgb(255, 255, 255));
        QCOMPARE(p.pixel(2, 0), qRgb(0, 0, 200));
        const QColor half(p.pixel(3, 0));
        QVERIFY2(std::abs(half.red() - 100) <= 2 && half.green() == 0 &&
                     std::abs(half.blue() - 100) <= 2,
                 qPrintable(half.name()));
        QCOMPARE(p.pixel(1, 1), qRgb(0, 0, 200));
    }

    // A press prints a picture picked from the whole set; without a set nothing, and no picture
    // is even asked for.
    void pressPicksFromTheSet() {
        canvas::StampTool tool;
        canvas::ToolSettings settings;
        QList<int> asked;
        canvas::Page page = pageOf({60, 60}, qRgb(255, 255, 255));
        const auto record = [&](int index) {
            asked << index;
            return blockStamp(true);
        };
        settings.stamps = {0, record};
        QVERIFY(tool.press(page, {30, 80}, settings).changed.isEmpty());
        QVERIFY(asked.isEmpty());

        settings.stamps = {3, record};
        core::RandomSource::instance().setFixedSeed(7);
        for (int i = 0; i < 60; ++i)
            QVERIFY(!tool.press(page, {30, 80}, settings).changed.isEmpty());
        QCOMPARE(QSet<int>(asked.begin(), asked.end()), (QSet<int>{0, 1, 2}));

        // A picture that is missing prints nothing.
        settings.stamps = {2, [](int) { return QImage(); }};
        QVERIFY(tool.press(page, {30, 80}, settings).changed.isEmpty());
    }

    // A texture whose picture is missing still makes the fill special: the plain colour up to
    // the outline.
    void textureWithoutPicturePaintsTheColour() {
        canvas::ToolSettings settings;
        settings.colourKind = core::colourkind::Ordinary;
        settings.colour = core::fromQRgb(testing::artColour('y'));
        settings.texture = 5;
        canvas::Page page;
        page.setPageBitmap(testing::fromArt({"#####", "#.g.#", "#####"}));
        const canvas::ToolOutcome outcome = canvas::FillTool::FillAt(page, {1, 1}, settings);
        QCOMPARE(outcome.colourKind.value_or(QString()), core::colourkind::Special);
        QCOMPARE(testing::toArt(page.PageBitmap(), "#.gy"),
                 (QStringList{"#####", "#yyy#", "#####"}));
    }
};

RASKRASKA_TEST(TestStamps)
#include "test_stamps.moc"
