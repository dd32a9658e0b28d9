// The texture row and the stamp-set row through the window: filled at the start, scrolled and
// clicked like a child does, what each choice sets and says, and what the fill and the stamp
// then paint.
#include "app/option_strip.h"
#include "app/thumbnail_row.h"
#include "panel/tools.h"
#include "started.h"
#include "test_art.h"
#include "test_registry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QToolButton>

namespace {

void speaking(const QDir& folder) {
    QFile::copy(RASKRASKA_SOURCE_DIR "/resources/config.ini", folder.filePath("config.ini"));
}

void click(app::TForm1* form, const QString& control) {
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY2(widget && widget->isVisible(), qPrintable(control));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Each letter a click: '<' and '>' the arrows, '1'..'5' a box, 'p' the plain-colour button, then
// the controls of the texture row or the stamp row.
void clicks(app::TForm1* form, const QString& keys, bool stamps) {
    for (QChar c : keys) {
        if (c == '<')
            click(form, stamps ? "BitBtn9" : "Button_1");
        else if (c == '>')
            click(form, stamps ? "BitBtn3" : "Button_2");
        else if (c == 'p')
            click(form, "BitBtn17");
        else
            click(form, (stamps ? "box2_img" : "box_img") + QString(c));
    }
}

bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

// Where a page area can be filled: a white point inside the picture.
QPoint fillPoint(Started& s) {
    return whitePoint(s.form->page().PageBitmap());
}

} // namespace

class TestWindowRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(ensureTestArt());
    }

    // A list item without a picture leaves its box empty; the row still scrolls and chooses.
    void missingPictureLeavesAnEmptyBox() {
        QWidget parent;
        const auto item = [](int index) {
            QImage picture(80, 80, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            return index == 1 ? QImage() : picture;
        };
        app::ThumbnailRow row(
            {"back", "boxes", "box", "on", "load", 7, {80, 80}, item, 3, 79, true}, &parent);
        row.fillRow();
        QCOMPARE(row.picture(1).pixel(40, 40), qRgb(0, 0, 255));
        QCOMPARE(row.picture(2).pixel(40, 40), qRgb(255, 255, 255));
        row.scrollOn();
        QCOMPARE(row.picture(1).pixel(40, 40), qRgb(255, 255, 255));
        QCOMPARE(row.choose(1), 2);
    }

    // The start fills both rows from their first item; nothing is chosen yet.
    void startFillsBothRows() {
        Started s;
        QCOMPARE(s.form->PageControl_Dop->TextureRow->strip().Total, 64);
        QCOMPARE(s.form->PageControl_Dop->StampRow->strip().Total, 8);
        QCOMPARE(s.form->PageControl_Dop->TextureRow->strip().First, 0);
        QCOMPARE(s.form->PageControl_Dop->StampRow->strip().BoxCount, 5);
        QCOMPARE(s.form->AppState.CurrentTexture, 0);
        QCOMPARE(s.form->AppState.CurrentStampSet, 0);
        // Box 3 shows texture 3, stretched from its 150 x 150 picture.
        const QImage box = s.form->PageControl_Dop->TextureRow->picture(3);
        QCOMPARE(box.size(), QSize(150, 150));
        QCOMPARE(box.pixel(75, 75), panel::texturePicture(3).pixel(75, 75));
    }

    // Texture choices after scrolling: the number, the fill tool, no sound, the red frame.
    void chooseTexture_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("texture");
        QTest::addColumn<int>("framed");
        QTest::newRow("third box") << "3" << 3 << 3;
        QTest::newRow("one on, third box") << ">3" << 4 << 3;
        QTest::newRow("back at the start, first box") << "<1" << 1 << 1;
        QTest::newRow("to the end and one more") << QString(60, '>') + "5" << 64 << 5;
        QTest::newRow("chosen, then scrolled away: kept, frame gone") << "2>>" << 2 << 0;
    }
    void chooseTexture() {
        QFETCH(QString, keys);
        QFETCH(int, texture);
        QFETCH(int, framed);
        Started s(true, speaking);
        click(s.form, "But_kist"); // another tool first: a box click brings back the fill
        click(s.form, "But_Kras");
        s.player->requests.clear();
        clicks(s.form, keys, false);
        QCOMPARE(s.form->AppState.CurrentTexture, texture);
        QCOMPARE(s.form->AppState.CurrentTool, core::tool::Fill);
        QVERIFY(s.player->requests.isEmpty());
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(isRed(s.form->PageControl_Dop->TextureRow->picture(n).pixel(1, 75)),
                     n == framed);
    }

    // Set choices: the number, the stamp tool, the word of the set, the frames.
    void chooseStampSet_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("set");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("hearts") << false << "4" << 4 << QStringList{"once SERDCE"};
        QTest::newRow("hearts in English") << true << "4" << 4 << QStringList{"once EN_HARD"};
        QTest::newRow("two on, third box: butterflies")
            << false << ">>3" << 5 << QStringList{"once BABOCHKI"};
        QTest::newRow("autumn leaves in English")
            << true << ">>>3" << 6 << QStringList{"once EN_LEAF"};
        QTest::newRow("the fourth click on changes nothing")
            << false << ">>>>5" << 8 << QStringList{"once YAGODY"};
        QTest::newRow("snow, then leaves")
            << false << "12" << 2 << QStringList{"once SNEG", "once LISTIKI"};
    }
    void chooseStampSet() {
        QFETCH(bool, english);
        QFETCH(QString, keys);
        QFETCH(int, set);
        QFETCH(QStringList, said);
        Started s(true, speaking);
        if (english)
            s.form->N4Click();
        click(s.form, "But_Sneg");
        s.player->requests.clear();
        clicks(s.form, keys, true);
        QCOMPARE(s.form->AppState.CurrentStampSet, set);
        QCOMPARE(s.form->AppState.CurrentTool, core::tool::Stamp);
        QCOMPARE(s.player->requests, said);
        // One red frame, on the last box clicked; a frame left by an earlier choice is wiped.
        const int last = keys.back().digitValue();
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(isRed(s.form->PageControl_Dop->StampRow->picture(n).pixel(1, 40)), n == last);
    }

    // Which choices keep a chosen texture for the next fill, and which drop it.
    void textureKeptOrDropped_data() {
        QTest::addColumn<QStringList>("then");
        QTest::addColumn<bool>("textured");
        QTest::newRow("chosen") << QStringList{} << true;
        QTest::newRow("light blue keeps it") << QStringList{"Image6_Color"} << true;
        QTest::newRow("red drops it") << QStringList{"Image1_Color"} << false;
        QTest::newRow("multicolour drops it") << QStringList{"Image10_Color"} << false;
        QTest::newRow("the plain-colour button drops it") << QStringList{"BitBtn17"} << false;
        QTest::newRow("Clear drops it") << QStringList{"Button_Sterka"} << false;
        QTest::newRow("a random page drops it") << QStringList{"Button_RndRaskraska"} << false;
        QTest::newRow("the fill tool again keeps it") << QStringList{"But_Kras"} << true;
        QTest::newRow("another tool and back keeps it")
            << QStringList{"But_kist", "But_Kras"} << true;
    }
    void textureKeptOrDropped() {
        QFETCH(QStringList, then);
        QFETCH(bool, textured);
        Started s;
        clicks(s.form, "2", false);
        for (const QString& control : then)
            click(s.form, control);
        // The watering can shows what the fill will paint: the texture's tile, or the colour.
        const panel::CursorArt& can = *panel::toolRow(core::tool::Fill)->cursor;
        const core::AppState& state = s.form->AppState;
        const QImage expected =
            panel::tintedPicture(can, {state.CurrentColour, state.isMulticolour(),
                                       textured ? panel::texturePicture(2) : QImage()});
        QVERIFY(QGuiApplication::overrideCursor());
        const QImage cursor = QGuiApplication::overrideCursor()->pixmap().toImage();
        QCOMPARE(cursor.size(), can.size);
        for (const QPoint& seed : can.seeds)
            QCOMPARE(cursor.pixel(seed), expected.pixel(seed) | 0xFF000000u);
        const QPoint at = fillPoint(s);
        QVERIFY(!at.isNull());
        const QImage before = s.form->page().PageBitmap();
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, at);
        // A textured area shows texture 2 tiled from the page's corner; a plain one one colour.
        const QImage& after = s.form->page().PageBitmap();
        const QImage tex = panel::texturePicture(2).convertToFormat(QImage::Format_RGB32);
        int changed = 0, matching = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < after.height(); y += 2)
            for (int x = 0; x < after.width(); x += 3)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ++changed;
                    matching += after.pixel(x, y) == tex.pixel(x % 150, y % 150);
                    colours.insert(after.pixel(x, y));
                }
        QVERIFY(changed > 20);
        if (textured) {
            QCOMPARE(matching, changed);
            QVERIFY(colours.size() > 1);
        } else {
            QCOMPARE(colours.size(), 1);
        }
        QCOMPARE(s.form->AppState.CurrentTexture != 0, textured);
    }

    // A stamp prints from the chosen set even when it has scrolled out of sight, and nothing
    // prints before a set is chosen.
    void stampPrints() {
        Started s;
        click(s.form, "But_Sneg");
        const QPoint at = s.form->PaintBox1->rect().center();
        QImage before = s.form->page().PageBitmap();
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, at);
        QCOMPARE(s.form->page().PageBitmap(), before);

        clicks(s.form, "3>>>", true); // flowers, then scrolled to sets 4..8
        before = s.form->page().PageBitmap();
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, at);
        const QImage after = s.form->page().PageBitmap();
        QVERIFY(after != before);
        // Only inside the largest turned flower around (x - 20, y - 70).
        const QRect reach(at - QPoint(20, 70), QSize(160, 160));
        for (int y = 0; y < after.height(); y += 3)
            for (int x = 0; x < after.width(); x += 3)
                if (after.pixel(x, y) != before.pixel(x, y))
                    QVERIFY(reach.contains(x, y));
    }
};

RASKRASKA_TEST(TestWindowRows)
#include "test_window_rows.moc"
