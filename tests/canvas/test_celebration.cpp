// A finished page: which white areas keep it from being done, when it is celebrated, and the
// burst of stars painted over it.
#include "canvas/celebration.h"
#include "canvas/flood_fill.h"
#include "canvas/star_burst.h"
#include "core/random_source.h"
#include "test_registry.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using canvas::Celebration;
using canvas::WhiteAreas;

namespace {

constexpr QRgb White = 0xFFFFFFFF, Black = 0xFF000000, Red = 0xFFE02020;

// A page drawn from a script of steps, on white paper 400 x 300:
//   box X Y W H        a closed area: its W x H white inside, a 3-pixel pure black line round it
//   fill X Y W H RGB   a rectangle painted in a colour (hex RRGGBB; 000000 is a line)
//   ground RGB         the whole page in a colour first
QImage drawn(const QStringList& steps, QSize size = {400, 300}) {
    QImage page(size, QImage::Format_RGB32);
    page.fill(White);
    QPainter p(&page);
    for (const QString& step : steps) {
        const QStringList a = step.split(QLatin1Char(' '));
        auto n = [&](int i) { return a.at(i).toInt(); };
        if (a[0] == QLatin1String("ground"))
            p.fillRect(page.rect(), QColor(0xFF000000 | a[1].toUInt(nullptr, 16)));
        else if (a[0] == QLatin1String("box")) {
            p.fillRect(QRect(n(1) - 3, n(2) - 3, n(3) + 6, n(4) + 6), Qt::black);
            p.fillRect(QRect(n(1), n(2), n(3), n(4)), Qt::white);
        } else if (a[0] == QLatin1String("fill"))
            p.fillRect(QRect(n(1), n(2), n(3), n(4)),
                       QColor(0xFF000000 | a[5].toUInt(nullptr, 16)));
    }
    return page;
}

// Fills the closed area at (x, y) as the watering can does.
void fillAt(QImage& page, int x, int y, QRgb colour = Red) {
    QVERIFY(canvas::FloodFill::fill(page, {x, y}, Black, canvas::FloodFill::Style::Border,
                                    {colour, nullptr}));
}

} // namespace

class TestCelebration : public QObject {
    Q_OBJECT
private slots:
    void fingertip_data();
    void fingertip();
    void whiteAreas_data();
    void whiteAreas();
    void theSameScanServesPagesOfAnySize();
    void celebratedOnceWhenTheLastAreaIsColoured();
    void aPageThatOpensFinished();
    void starsFlyOverTheAreaAndGo();
};

void TestCelebration::fingertip_data() {
    QTest::addColumn<double>("scale"); // screen pixels per page pixel
    QTest::addColumn<int>("fingertip");
    QTest::addColumn<qint64>("area");
    QTest::addColumn<int>("wide");
    QTest::newRow("the page at the drawing area's size") << 1.0 << 48 << qint64(1810) << 12;
    QTest::newRow("a page of twice the screen's pixels") << 0.5 << 96 << qint64(7239) << 24;
    QTest::newRow("a small page shown twice as large") << 2.0 << 24 << qint64(453) << 6;
    QTest::newRow("no scale yet: the fitted size") << 0.0 << 48 << qint64(1810) << 12;
    QTest::newRow("a scale that is no number") << qQNaN() << 48 << qint64(1810) << 12;
    QTest::newRow("a huge zoom still leaves a pixel") << 1000.0 << 1 << qint64(1) << 1;
}

void TestCelebration::fingertip() {
    QFETCH(double, scale);
    QFETCH(int, fingertip);
    QFETCH(qint64, area);
    QFETCH(int, wide);
    QCOMPARE(canvas::fingertipOnPage(scale), fingertip);
    QCOMPARE(WhiteAreas::fingertipArea(fingertip), area);
    QCOMPARE(WhiteAreas::wideSide(fingertip), wide);
}

// With a fingertip of 48 pixels: an area counts from 1811 pixels on, when a 12 x 12 square of
// it is white somewhere.
void TestCelebration::whiteAreas_data() {
    QTest::addColumn<QStringList>("page");
    QTest::addColumn<bool>("left");
    QTest::newRow("a blank sheet is all ground") << QStringList{} << false;
    QTest::newRow("a closed white area") << QStringList{"box 50 50 100 80"} << true;
    QTest::newRow("the same area coloured")
        << QStringList{"box 50 50 100 80", "fill 50 50 100 80 E02020"} << false;
    QTest::newRow("smaller than a fingertip: 42 x 43 = 1806")
        << QStringList{"box 50 50 42 43"} << false;
    QTest::newRow("just larger: 43 x 43 = 1849") << QStringList{"box 50 50 43 43"} << true;
    QTest::newRow("long but narrower than a quarter fingertip: 11 x 250")
        << QStringList{"box 50 50 250 11"} << false;
    QTest::newRow("long and a quarter fingertip wide: 12 x 250")
        << QStringList{"box 50 50 250 12"} << true;
    QTest::newRow("coloured but for a rim of 8 pixels along its line")
        << QStringList{"box 50 50 200 150", "fill 58 58 184 134 E02020"} << false;
    QTest::newRow("coloured but for a rim of 14 pixels on one side")
        << QStringList{"box 50 50 200 150", "fill 64 50 186 150 E02020"} << true;
    QTest::newRow("open to the edge: part of the ground")
        << QStringList{"box -10 50 100 80"} << false;
    QTest::newRow("a frame round the page makes its inside closed")
        << QStringList{"box 3 3 394 294"} << true;
    QTest::newRow("almost white is paint, not paper")
        << QStringList{"box 50 50 100 80", "fill 50 50 100 80 FEFEFE"} << false;
    QTest::newRow("one of two areas left white")
        << QStringList{"box 20 20 100 100", "box 200 20 100 100", "fill 20 20 100 100 2080E0"}
        << true;
    QTest::newRow("many small white areas, none a fingertip")
        << QStringList{"ground 000000",
                       "fill 10 10 40 40 FFFFFF",
                       "fill 60 10 40 40 FFFFFF",
                       "fill 110 10 40 40 FFFFFF",
                       "fill 160 10 40 40 FFFFFF",
                       "fill 10 60 40 40 FFFFFF",
                       "fill 60 60 40 40 FFFFFF"}
        << false;
    // Two squares of 31 x 31 = 961 meet only at a corner: apart they are small, as one
    // (8-connected) they would count.
    QTest::newRow("areas touching at a corner are two")
        << QStringList{"ground 000000", "fill 10 10 31 31 FFFFFF", "fill 41 41 31 31 FFFFFF"}
        << false;
    QTest::newRow("a wide place anywhere in a large area counts")
        << QStringList{"ground 000000", "fill 10 10 300 6 FFFFFF", "fill 310 10 12 12 FFFFFF"}
        << true;
    QTest::newRow("the ground counts nowhere, however large")
        << QStringList{"box 100 100 20 20"} << false;
}

void TestCelebration::whiteAreas() {
    QFETCH(QStringList, page);
    QFETCH(bool, left);
    WhiteAreas areas;
    const QImage picture = drawn(page);
    QCOMPARE(areas.anyLeft(picture, 48), left);
    // The same with a page kept with an alpha channel, and read again with the memory kept.
    QCOMPARE(areas.anyLeft(picture.convertToFormat(QImage::Format_ARGB32), 48), left);
    QCOMPARE(areas.anyLeft(picture, 48), left);
}

// One scan object is used page after page: sizes change, memory is reused, results do not mix.
void TestCelebration::theSameScanServesPagesOfAnySize() {
    WhiteAreas areas;
    const struct {
        QSize size;
        QStringList steps;
        bool left;
    } pages[] = {
        {{1920, 1080}, {"box 900 500 60 60"}, true},
        {{100, 80}, {"box 20 20 50 50"}, true},
        {{100, 80}, {"box 20 20 50 50", "fill 20 20 50 50 20E020"}, false},
        {{1, 1}, {}, false},
        {{64, 1}, {}, false},
        {{129, 130}, {"ground 000000", "fill 64 1 45 45 FFFFFF"}, true},
        {{3840, 2160}, {"box 3700 2000 100 100", "fill 3700 2000 100 100 2020E0"}, false},
    };
    for (const auto& p : pages)
        QVERIFY2(areas.anyLeft(drawn(p.steps, p.size), 48) == p.left,
                 qPrintable(QStringLiteral("%1 x %2").arg(p.size.width()).arg(p.size.height())));
    QVERIFY(!areas.anyLeft(QImage(), 48));
}

void TestCelebration::celebratedOnceWhenTheLastAreaIsColoured() {
    const QImage blank = drawn({"box 20 20 100 100", "box 150 20 100 100", "box 280 20 100 100"});
    QImage page = blank;
    Celebration celebration;
    celebration.pageOpened(page, canvas::fingertipOnPage());
    QVERIFY(!celebration.finished());
    // Area by area: only the last one finishes the page.
    const QPoint areas[] = {{60, 60}, {200, 60}, {330, 60}};
    QList<bool> celebrated;
    for (const QPoint& at : areas) {
        fillAt(page, at.x(), at.y());
        celebrated << celebration.pageChanged(page);
    }
    QCOMPARE(celebrated, (QList<bool>{false, false, true}));
    QVERIFY(celebration.finished());
    // Colouring on, a finished page stays uncelebrated.
    fillAt(page, 60, 60, 0xFF2080E0);
    QVERIFY(!celebration.pageChanged(page));
    // Undone to unfinished and done again, or an area erased and filled again: still once.
    const QImage done = page;
    QVERIFY(!celebration.pageChanged(blank));
    QVERIFY(!celebration.finished());
    QVERIFY(!celebration.pageChanged(done));
    QVERIFY(celebration.finished());
    fillAt(page, 200, 60, White);
    QVERIFY(!celebration.pageChanged(page));
    fillAt(page, 200, 60);
    QVERIFY(!celebration.pageChanged(page));
    // A new page starts again.
    page = blank;
    celebration.pageOpened(page, canvas::fingertipOnPage());
    QVERIFY(!celebration.celebrated());
    for (const QPoint& at : areas)
        fillAt(page, at.x(), at.y());
    QVERIFY(celebration.pageChanged(page));
}

void TestCelebration::aPageThatOpensFinished() {
    Celebration celebration;
    // A kept page of the album, coloured already: opening it is not finishing it.
    QImage page = drawn({"box 20 20 100 100", "fill 20 20 100 100 E02020"});
    celebration.pageOpened(page, canvas::fingertipOnPage());
    QVERIFY(celebration.finished());
    fillAt(page, 60, 60, 0xFF20E020);
    QVERIFY(!celebration.pageChanged(page));
    // Made unfinished, then finished by the child: that is worth the stars.
    fillAt(page, 60, 60, White);
    QVERIFY(!celebration.pageChanged(page));
    fillAt(page, 60, 60);
    QVERIFY(celebration.pageChanged(page));
    // A white sheet is finished from the start and never celebrated for strokes on it.
    QImage sheet = drawn({});
    celebration.pageOpened(sheet, canvas::fingertipOnPage());
    QPainter(&sheet).fillRect(10, 10, 50, 50, QColor(Red));
    QVERIFY(!celebration.pageChanged(sheet));
}

void TestCelebration::starsFlyOverTheAreaAndGo() {
    core::RandomSource::instance().setFixedSeed(7);
    const QRectF area(100, 50, 600, 400);
    auto still = [&](const canvas::StarBurst& burst, double progress) {
        QImage overlay(900, 600, QImage::Format_ARGB32_Premultiplied);
        overlay.fill(Qt::transparent);
        QPainter p(&overlay);
        burst.paintAt(p, progress);
        return overlay;
    };
    // Where the stars are painted: the bounding box of every pixel not left transparent.
    auto painted = [](const QImage& overlay) {
        QRect box;
        for (int y = 0; y < overlay.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
            for (int x = 0; x < overlay.width(); ++x)
                if (qAlpha(row[x]))
                    box |= QRect(x, y, 1, 1);
        }
        return box;
    };
    canvas::StarBurst burst;
    QVERIFY(painted(still(burst, 0.3)).isEmpty()); // nothing before a start
    QSignalSpy changed(&burst, &canvas::StarBurst::changed);
    QSignalSpy finished(&burst, &canvas::StarBurst::finished);
    burst.start(area);
    QVERIFY(burst.running());
    const QRect bounds = burst.bounds();
    QVERIFY(bounds.contains(area.toAlignedRect()));
    // Out from the middle: near it at first, spread over the page later, inside the bounds.
    const QRect early = painted(still(burst, 0.05)), late = painted(still(burst, 0.6));
    QVERIFY(!early.isEmpty() && !late.isEmpty());
    QVERIFY(early.contains(area.center().toPoint()) || early.width() < area.width() / 3);
    QVERIFY2(late.width() > area.width() / 2 && late.height() > area.height() / 2,
             qPrintable(QStringLiteral("%1 x %2").arg(late.width()).arg(late.height())));
    QVERIFY(bounds.contains(late) && bounds.contains(early));
    // Gone at the end, and the same stars again from the same seed.
    QVERIFY(painted(still(burst, 1.0)).isEmpty());
    core::RandomSource::instance().setFixedSeed(7);
    canvas::StarBurst again;
    again.start(area);
    QCOMPARE(still(again, 0.4), still(burst, 0.4));
    // Half a second on the event loop: frames within the bounds, then the end.
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000));
    QVERIFY(!burst.running());
    QVERIFY(changed.size() >= 2);
    for (const QList<QVariant>& frame : changed)
        QVERIFY(bounds.contains(frame.at(0).toRect()));
    QVERIFY(painted(still(burst, burst.progress())).isEmpty());
    core::RandomSource::instance().clearFixedSeed();
}

RASKRASKA_TEST(TestCelebration)
#include "test_celebration.moc"
