// Pages from photos through the window: the preview dialog and the menu command that keeps the
// page in "Мои раскраски" and opens it.
#include "app/photo_page_dialog.h"
#include "app_fixture.h"
#include "started.h"
#include "test_registry.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>

namespace {

// Draws a photo with two strong shapes and one weak strip, none touching. The strip differs from
// the background by only 12 in each channel (192, 212, 182 against 180, 200, 170), so it is the
// part that reacts to the detail setting.
QImage twoShapes() {
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(180, 200, 170));
    QPainter p(&photo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPoint(120, 150), 70, 70);
    p.setBrush(QColor(30, 40, 140));
    p.drawRect(240, 60, 120, 180);
    p.setBrush(QColor(192, 212, 182)); // faint: an outline only with more detail
    p.drawRect(40, 250, 320, 35);
    return photo;
}

} // namespace

class TestPhotoPageDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void previewFollowsTheSlider() {
        app::PhotoPageDialog dialog(twoShapes());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.result().blank);
        QVERIFY(dialog.Button_Done->isEnabled());
        QVERIFY(!dialog.Label_Message->isVisible());
        QVERIFY(!dialog.Image_Preview->pixmap().isNull());
        // Counts only pure black pixels, so grey or coloured ones do not add to the outline.
        const auto blackCount = [](const QImage& page) {
            qint64 n = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    n += page.pixel(x, y) == qRgb(0, 0, 0);
            return n;
        };
        const qint64 before = blackCount(dialog.result().page);
        dialog.Slider_Detail->setValue(dialog.Slider_Detail->maximum());
        // The check is repeated until it holds or times out, so the new page need not be ready at
        // once. The strip is 320 by 35, an edge of about 710 pixels, so 300 more black ones cannot
        // come from a few stray dots.
        QTRY_VERIFY(blackCount(dialog.result().page) > before + 300); // the faint strip's outline
    }

    void uniformPhotoShowsAMessage() {
        QImage grey(400, 300, QImage::Format_RGB32);
        grey.fill(QColor(120, 120, 120));
        app::PhotoPageDialog dialog(grey);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.result().blank);
        QVERIFY(dialog.Label_Message->isVisible());
        QVERIFY(!dialog.Button_Done->isEnabled());
    }

    void menuKeepsAndOpensThePage() {
        Started s;
        const QString photo = s.dir.filePath("кот.png");
        QVERIFY(twoShapes().save(photo));
        s.form->asks.chooseOwnPicture = [&] { return photo; };
        int asked = 0;
        s.form->asks.makePhotoPage = [&](const QImage& picture) -> std::optional<QImage> {
            ++asked;
            return library::PhotoPage::make(picture).page;
        };
        app::TForm1* form = s.form;
        const auto thumbnailsDone = [form] {
            return QTest::qWaitFor(
                [form] {
                    return form->TreeView1->iconSize().height() > 24 &&
                           form->thumbnails().pending() == 0;
                },
                60000);
        };
        QVERIFY(thumbnailsDone()); // the catalogue's pictures of the start are made
        s.form->menu_photoClick();
        QCOMPARE(asked, 1);
        const QString kept = QDir(s.form->AppState.folders.myPages).filePath("кот - раскраска.bmp");
        QVERIFY(QFileInfo(kept).isFile());
        QCOMPARE(s.form->TreeView1->currentItem()->text(0), QString("кот - раскраска.bmp"));
        const QImage& page = s.form->page().PageBitmap();
        QVERIFY(page.pixel(page.width() / 2, page.height() / 2) == qRgb(255, 255, 255) ||
                page.pixel(page.width() / 2, page.height() / 2) == qRgb(0, 0, 0));
        // The catalogue shows its picture, as it does an opened picture's.
        QTreeWidgetItem* node = form->TreeView1->currentItem();
        QVERIFY(thumbnailsDone());
        QCOMPARE(node->icon(0).availableSizes().value(0).height(),
                 form->TreeView1->iconSize().height());

        // Cancelled: nothing is written.
        QFile::remove(kept);
        s.form->asks.makePhotoPage = [](const QImage&) { return std::optional<QImage>(); };
        s.form->menu_photoClick();
        QVERIFY(!QFileInfo::exists(kept));
    }

    void unreadablePictureIsTold() {
        Started s;
        MessageRecorder messages;
        const QString junk = s.dir.filePath("junk.jpg");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        s.form->asks.chooseOwnPicture = [&] { return junk; };
        s.form->asks.makePhotoPage = [](const QImage&) -> std::optional<QImage> {
            QTest::qFail("no dialog for a picture that does not decode", __FILE__, __LINE__);
            return std::nullopt;
        };
        s.form->menu_photoClick();
        QCOMPARE(messages.messages.size(), size_t(1));
        QCOMPARE(messages.messages[0].caption, QString("Раскраска из фото"));
    }
};

RASKRASKA_TEST(TestPhotoPageDialog)
#include "test_photo_page_dialog.moc"
