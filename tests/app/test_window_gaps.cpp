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
        QCOMPARE(s.form->gapBlink()->showing(), closeGaps);
        if (closeGaps) {
            QVERIFY(s.form->gapBlink()->holes().front().intersects(
                QRect(centre + QPoint(110, -10), QSize(20, 20))));
            // The ring is on the screen, not on the page, and goes away by itself.
            const QImage screen = s.form->PaintBox1->grab().toImage();
            const QPoint ringTop =
                (centre + QPoint(120, -s.form->gapBlink()->holes().front().height() / 2 - 14)) *
                screen.devicePixelRatio();
            QCOMPARE(QColor(screen.pixel(ringTop)).red() > 150 &&
                         QColor(screen.pixel(ringTop)).green() < 100,
                     true);
            QCOMPARE(page.pixel(centre + QPoint(120, -20)), qRgb(255, 255, 255));
            QTRY_VERIFY_WITH_TIMEOUT(
                !s.form->gapBlink()->showing() && s.form->gapBlink()->holes().empty(), 3000);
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
