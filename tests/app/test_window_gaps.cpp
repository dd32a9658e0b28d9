// The fill that stops at holes, through the window: the option box, the blinking ring and the
// word, and the specified fill when a parent switches the option off.
#include "app/gap_blink.h"
#include "app/options_dialog.h"
#include "started.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QPainter>
#include <QStandardPaths>

namespace {

void speaking(const QDir& folder) {
    QFile::copy(RASKRASKA_SOURCE_DIR "/resources/config.ini", folder.filePath("config.ini"));
}

// A white page with a circle whose outline has a hole of `gap` pixels at its right.
void drawCircleWithHole(canvas::Page& page, QPoint centre, int radius, int gap) {
    page.paint([&](QImage& bitmap) {
        bitmap.fill(Qt::white);
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(centre, radius, radius);
        p.fillRect(QRect(centre.x() + radius - 3, centre.y() - gap / 2, 7, gap), Qt::white);
        return bitmap.rect();
    });
}

} // namespace

class TestWindowGaps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fillAtACircleWithAHole_data() {
        QTest::addColumn<bool>("closeGaps");
        QTest::newRow("option on") << true;
        QTest::newRow("option off: the fill leaks as it always did") << false;
    }
    void fillAtACircleWithAHole() {
        QFETCH(bool, closeGaps);
        Started s(true, speaking);
        QVERIFY(s.form->Fm_Options->CheckBox_CloseGaps->isChecked()); // on by default
        s.form->Fm_Options->CheckBox_CloseGaps->setChecked(closeGaps);
        const QPoint centre = s.form->PaintBox1->rect().center();
        drawCircleWithHole(s.form->page(), centre, 120, 3);
        s.player->requests.clear();

        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, centre);
        const QImage& page = s.form->page().PageBitmap();
        QVERIFY(page.pixel(centre) != qRgb(255, 255, 255));
        const QPoint outside = centre + QPoint(200, 0);
        QCOMPARE(page.pixel(outside) == qRgb(255, 255, 255), closeGaps);
        QCOMPARE(s.player->requests,
                 QStringList{closeGaps ? QString("once DYROCHKA") : QString("once S3")});
        app::GapBlink* blink = s.form->findChild<app::GapBlink*>();
        QCOMPARE(blink->showing(), closeGaps);
        if (closeGaps) {
            const QRect hole = blink->holes().front();
            QVERIFY(hole.intersects(QRect(centre + QPoint(110, -10), QSize(20, 20))));
            // Seen from far: at least 6 % of the page's shorter side across, a thick line.
            const QRect ring = blink->ring(hole);
            QVERIFY(ring.contains(hole));
            QVERIFY(ring.width() >= 0.06 * std::min(page.width(), page.height()));
            QVERIFY(blink->lineWidth() >= 5);
            // The ring is on the screen, bright, and nothing else is: the page shows as it is
            // all around it and inside it, at the hole too.
            const QImage screen = s.form->PaintBox1->grab().toImage();
            const qreal ratio = screen.devicePixelRatio();
            const QRect covered = blink->area();
            int bright = 0;
            for (int y = 0; y < page.height(); y += 3)
                for (int x = 0; x < page.width(); x += 3) {
                    const QColor c = screen.pixel(QPoint(x, y) * ratio);
                    const bool ringColour = c.red() > 200 && c.green() < 60 && c.blue() < 90;
                    if (!covered.contains(x, y))
                        QCOMPARE(c.rgb(), page.pixel(x, y));
                    else
                        bright += ringColour;
                }
            QVERIFY(bright * 9 > 2 * ring.width() * blink->lineWidth()); // most of a circle
            QCOMPARE(screen.pixel(hole.center() * ratio), page.pixel(hole.center()));
            QCOMPARE(page.pixel(ring.center() + QPoint(0, -ring.height() / 2)),
                     qRgb(255, 255, 255)); // the page never keeps it
            // It pulses, and goes away by itself.
            QTRY_VERIFY_WITH_TIMEOUT(blink->swell() > 0.5, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(!blink->showing() && blink->holes().empty(), 5000);
        }
    }

    // The box is kept in the settings file from one run to the next.
    void optionIsKept() {
        QTemporaryDir keep;
        {
            Started s;
            s.form->Fm_Options->CheckBox_CloseGaps->setChecked(false);
            s.form->close();
            QFile::copy(s.dir.filePath("config.ini"), keep.filePath("config.ini"));
        }
        Started again(true, [&](const QDir& folder) {
            QFile::copy(keep.filePath("config.ini"), folder.filePath("config.ini"));
        });
        QVERIFY(!again.form->Fm_Options->CheckBox_CloseGaps->isChecked());
    }
};

RASKRASKA_TEST(TestWindowGaps)
#include "test_window_gaps.moc"
