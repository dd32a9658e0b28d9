#include "library/photo_page.h"
#include "test_registry.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <deque>

using library::PhotoPage;

namespace {

// A photo of two shaded shapes on a shaded ground, with grain all over.
QImage shapesPhoto() {
    QImage photo(480, 360, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient ground(0, 0, 480, 360);
    ground.setColorAt(0, QColor(200, 210, 190));
    ground.setColorAt(1, QColor(150, 160, 170));
    p.fillRect(photo.rect(), ground);
    p.setPen(Qt::NoPen);
    QRadialGradient ball(QPointF(130, 160), 90);
    ball.setColorAt(0, QColor(230, 80, 60));
    ball.setColorAt(1, QColor(110, 20, 20));
    p.setBrush(ball);
    p.drawEllipse(QPoint(150, 180), 80, 80);
    QLinearGradient box(300, 100, 430, 260);
    box.setColorAt(0, QColor(40, 60, 150));
    box.setColorAt(1, QColor(20, 30, 80));
    p.setBrush(box);
    p.drawRect(300, 100, 130, 160);
    // Painting has to end before the pixels are edited directly through scanLine.
    p.end();
    // The fixed seed gives the same grain on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            // bounded(31) gives 0 to 30, so the grain is -15 to 15, one value for all three
            // channels of a pixel.
            const int n = int(random.bounded(31)) - 15;
            // qRgb keeps only the low 8 bits of a channel, so an unclamped 260 would wrap round to
            // 4.
            const auto c = [n](int v) { return std::clamp(v + n, 0, 255); };
            row[x] = qRgb(c(qRed(row[x])), c(qGreen(row[x])), c(qBlue(row[x])));
        }
    }
    return photo;
}

// Sizes of the connected parts of one colour (4- or 8-connected), and the part holding `probe`.
struct Parts {
    std::vector<int> sizes;
    // An index into sizes, or -1 when the probe is off the page or on a pixel of another colour.
    int probed = -1;
};
Parts parts(const QImage& page, QRgb colour, bool eight, QPoint probe = {-1, -1}) {
    Parts result;
    std::vector<int> label(size_t(page.width() * page.height()), -1);
    for (int y0 = 0; y0 < page.height(); ++y0)
        for (int x0 = 0; x0 < page.width(); ++x0) {
            if (label[size_t(y0 * page.width() + x0)] >= 0 || page.pixel(x0, y0) != colour)
                continue;
            const int id = int(result.sizes.size());
            result.sizes.push_back(0);
            std::deque<QPoint> todo{{x0, y0}};
            // A pixel is labelled when queued, not when taken out; otherwise several neighbours
            // could queue it and it would be counted more than once.
            label[size_t(y0 * page.width() + x0)] = id;
            while (!todo.empty()) {
                const QPoint p = todo.front();
                todo.pop_front();
                ++result.sizes.back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q = p + QPoint(dx, dy);
                        // With 4 neighbours the diagonal steps are skipped. The bounds test must
                        // come before the label lookup, which would otherwise index outside the
                        // vector.
                        if ((!eight && dx && dy) || !page.rect().contains(q) ||
                            label[size_t(q.y() * page.width() + q.x())] >= 0 ||
                            page.pixel(q) != colour)
                            continue;
                        label[size_t(q.y() * page.width() + q.x())] = id;
                        todo.push_back(q);
                    }
            }
        }
    if (page.rect().contains(probe))
        result.probed = label[size_t(probe.y() * page.width() + probe.x())];
    return result;
}

} // namespace

class TestPhotoPage : public QObject {
    Q_OBJECT
private slots:
    void shapesBecomeClosedOutlines_data() {
        QTest::addColumn<int>("detail");
        QTest::newRow("least detail") << PhotoPage::LeastDetail;
        QTest::newRow("default") << PhotoPage::DefaultDetail;
        QTest::newRow("most detail") << PhotoPage::MostDetail;
    }
    void shapesBecomeClosedOutlines() {
        QFETCH(int, detail);
        const PhotoPage::Result result = PhotoPage::make(shapesPhoto(), detail);
        QVERIFY(!result.blank);
        const QImage& page = result.page;
        QCOMPARE(page.size(), QSize(480, 360));
        const QRgb white = 0xFFFFFFFF, black = 0xFF000000;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                QVERIFY(page.pixel(x, y) == white || page.pixel(x, y) == black);

        // Each shape is an area of its own that a fill cannot leave.
        const Parts ball = parts(page, white, false, {150, 180});
        // All three calls scan the same page in the same order, so equal numbers mean the same
        // area.
        const Parts box = parts(page, white, false, {365, 180});
        const Parts ground = parts(page, white, false, {5, 5});
        // Checked first because a probe on a line gives -1, which would differ from the ground's
        // number and pass as a separate area.
        QVERIFY(ball.probed >= 0 && box.probed >= 0 && ground.probed >= 0);
        QVERIFY(ball.probed != ground.probed && box.probed != ground.probed);
        QVERIFY(ball.probed != box.probed);
        // No area too small to fill, no speck of line.
        for (const int size : ground.sizes)
            QVERIFY2(size >= 16, qPrintable(QString::number(size)));
        // Lines are joined through corners while white areas are not: two black pixels touching
        // diagonally form one line, and white does not leak between them.
        for (const int size : parts(page, black, true).sizes)
            QVERIFY2(size >= 24, qPrintable(QString::number(size)));
    }

    // A change of colour is an edge as much as one of brightness: boxes as light as their grey
    // ground get closed outlines too, one reaching into the last columns of an odd width.
    void sameLightnessStillHasOutlines() {
        QImage photo(333, 201, QImage::Format_RGB32);
        photo.fill(QColor(128, 128, 128));
        QPainter p(&photo);
        p.fillRect(30, 40, 110, 120, QColor(90, 120, 255)); // lightness 126
        p.fillRect(220, 50, 110, 110, QColor(230, 90, 60)); // lightness 128, to x = 329
        p.end();
        const PhotoPage::Result result = PhotoPage::make(photo);
        QVERIFY(!result.blank);
        const QRgb white = 0xFFFFFFFF;
        const Parts blue = parts(result.page, white, false, {85, 100});
        const Parts red = parts(result.page, white, false, {275, 105});
        const Parts ground = parts(result.page, white, false, {5, 190});
        QVERIFY(blue.probed >= 0 && red.probed >= 0 && ground.probed >= 0);
        QVERIFY(blue.probed != ground.probed && red.probed != ground.probed);
        QVERIFY(blue.probed != red.probed);
    }

    void uniformPhotoGivesABlankPage_data() {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("grey") << QColor(128, 128, 128);
        QTest::newRow("black") << QColor(Qt::black);
    }
    void uniformPhotoGivesABlankPage() {
        QFETCH(QColor, colour);
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(colour);
        const PhotoPage::Result result = PhotoPage::make(photo);
        QVERIFY(result.blank);
        QCOMPARE(result.page.size(), photo.size());
        // One white area of 60000 pixels is the whole page, so not a single black pixel is left.
        QCOMPARE(parts(result.page, 0xFFFFFFFF, false).sizes, std::vector<int>{300 * 200});
        QVERIFY(PhotoPage::make(QImage()).page.isNull());
    }

    // A large photo is made at the working size, keeping its shape.
    void largePhotoIsReduced() {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(Qt::white);
        // The temporary painter is destroyed at the end of this statement, so the drawing is
        // finished before make reads the photo.
        QPainter(&photo).fillRect(1000, 800, 1500, 1200, Qt::darkBlue);
        const PhotoPage::Result result = PhotoPage::make(photo);
        // Both sides shrink by the same 0.3: 4000 to 1200 and 3000 to 900.
        QCOMPARE(result.page.size(), QSize(1200, 900));
        QVERIFY(!result.blank);
    }

    // The photo reduced once, as the dialog keeps it for every step of its slider, gives the
    // same page as the photo itself: sampled between neighbours (up to twice the working size),
    // averaged by area (larger), and as it is (small enough already, in another format).
    void workingPhotoGivesTheSamePage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QSize>("working");
        QTest::newRow("sampled") << QSize(2000, 1500) << QImage::Format_RGB32 << QSize(1200, 900);
        QTest::newRow("averaged") << QSize(1500, 3100) << QImage::Format_RGB32 << QSize(580, 1200);
        QTest::newRow("as it is") << QSize(480, 360) << QImage::Format_RGB888 << QSize(480, 360);
    }
    void workingPhotoGivesTheSamePage() {
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QFETCH(QSize, working);
        const QImage photo = shapesPhoto()
                                 .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(format);
        const QImage reduced = PhotoPage::workingPhoto(photo);
        QCOMPARE(reduced.size(), working);
        QCOMPARE(reduced.format(), QImage::Format_RGB32);
        for (const int detail : {PhotoPage::LeastDetail, PhotoPage::MostDetail}) {
            const PhotoPage::Result direct = PhotoPage::make(photo, detail);
            QVERIFY(!direct.blank);
            QCOMPARE(PhotoPage::make(reduced, detail).page, direct.page);
        }
    }
};

RASKRASKA_TEST(TestPhotoPage)
#include "test_photo_page.moc"
