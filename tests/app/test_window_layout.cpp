// The window at the screens children use: every control on the screen and usable at 1024 x 768
// and 1280 x 720, the designed sizes at 1920 x 1080, and side panels that lie over the page.
#include "started.h"
#include "test_registry.h"

#include <QLabel>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The controls a child or a parent reaches for, by tab (-1: on no tab).
struct Control {
    const char* name;
    int tab;
};
const Control controls[] = {
    {"BitBtn6", -1},       {"But_kist", -1},
    {"But_Erase", -1},     {"But_Kras", -1},
    {"Button_Stat", -1},   {"Button_Folder", -1},
    {"But_Sneg", -1},      {"But_Bolonchik", -1},
    {"Button_Rotate", -1}, {"BitBtn19", -1},
    {"BitBtn22", -1},      {"PaintBox1", -1},
    {"Image1_Color", 0},   {"Image6_Color", 0},
    {"Image7_Color", 0},   {"Image10_Color", 0},
    {"Button_Sterka", 0},  {"Button_RndRaskraska", 0},
    {"Image2", 1},         {"Image3", 1},
    {"Button_Sterka2", 1}, {"Button_RndRaskraska2", 1},
};

QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void everyControlIsOnTheScreen_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1024 x 768") << QSize(1024, 718);
        QTest::newRow("1280 x 720") << QSize(1280, 670);
        QTest::newRow("1366 x 768") << QSize(1366, 718);
        QTest::newRow("1920 x 1080") << QSize(1920, 1030);
    }
    void everyControlIsOnTheScreen() {
        QFETCH(QSize, window);
        Started s(true, {}, window);
        QCOMPARE(s.form->size(), window);
        for (int tab : {0, 1}) {
            s.form->PageControl1->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (const Control& c : controls) {
                if (c.tab != -1 && c.tab != tab)
                    continue;
                auto* w = s.form->findChild<QWidget*>(c.name);
                QVERIFY2(w && w->isVisible(), c.name);
                const QRect place = inWindow(w);
                QVERIFY2(s.form->rect().contains(place) && place.width() >= 40 &&
                             place.height() >= 40,
                         qPrintable(QString("%1 at %2,%3 %4x%5")
                                        .arg(c.name)
                                        .arg(place.x())
                                        .arg(place.y())
                                        .arg(place.width())
                                        .arg(place.height())));
            }
        }
        // The page keeps the larger part of the window.
        QVERIFY(s.form->PaintBox1->width() > window.width() / 2);
        QVERIFY(s.form->PaintBox1->height() > window.height() / 2);
    }

    void designedSizesWhereTheyFit() {
        Started s(true, {}, {1920, 1030});
        auto* red = s.form->findChild<QLabel*>("Image1_Color");
        QCOMPARE(red->geometry(), QRect(259, 2, 103, 116));
        QCOMPARE(red->pixmap().size(), QSize(103, 116));
        QCOMPARE(s.form->findChild<QWidget*>("Panel_Color")->height(), 156);
        QCOMPARE(s.form->findChild<QWidget*>("Panel_left")->width(), 135);
        QCOMPARE(s.form->findChild<QToolButton*>("But_kist")->size(), QSize(120, 120));
    }

    // At 1024 x 768 the strip is smaller, and the swatch and the palette still give their colour.
    void smallScreenSwatchesAndPaletteStillPick() {
        Started s(true, {}, {1024, 718});
        auto* white = s.form->findChild<QLabel*>("Image7_Color");
        QVERIFY(white->width() < 103);
        QTest::mouseClick(white, Qt::LeftButton, {}, white->rect().center());
        QCOMPARE(s.form->AppState.CurrentColour, core::TColor(0xFFFFFF));

        s.form->PageControl1->setCurrentIndex(1);
        QCoreApplication::processEvents();
        auto* palette = s.form->Image2;
        const QImage picture = panel::childrensPalette();
        const double scale =
            double(palette->pixmap().deviceIndependentSize().width()) / picture.width();
        QVERIFY(scale < 1);
        // The middle of the first cell of row 2 and of the last cell of row 4.
        for (const QPoint cell : {QPoint(16, 42), QPoint(795, 97)}) {
            const QPoint at(int(cell.x() * scale), int(cell.y() * scale));
            QTest::mouseClick(palette, Qt::LeftButton, {}, at);
            QCOMPARE(s.form->AppState.CurrentColour, core::fromQRgb(picture.pixel(cell)));
        }
    }

    // The catalogue lies over the page: a page opened while it shows fits the whole area, and
    // fills reach the right edge after it closes.
    void sidePanelsLieOverThePage() {
        Started s;
        const QSize area = s.form->PaintBox1->size();
        s.form->Button_FolderClick();
        QCoreApplication::processEvents();
        QCOMPARE(s.form->PaintBox1->size(), area);
        QCOMPARE(s.form->Panel_Right->width(), 430);
        QVERIFY(inWindow(s.form->Panel_Right).intersects(inWindow(s.form->PaintBox1)));
        QCOMPARE(inWindow(s.form->Panel_Right).right(),
                 inWindow(s.form->findChild<QWidget*>("Panel_Buttons_Right")).right() + 298);
        s.clickTree(s.firstPageOfPack(2));
        QCOMPARE(s.form->page().PageBitmap().size(), area);
        s.form->HideSidePanels();
        QCoreApplication::processEvents();
        QCOMPARE(s.form->Panel_Right->width(), 145);
        QCOMPARE(s.form->PaintBox1->size(), area);
    }
};
RASKRASKA_TEST(TestWindowLayout)
#include "test_window_layout.moc"
