// The drawing tools through the window: their buttons, the pen sizes and shapes, strokes of
// every button on the drawing area, the loops they play, and one history step per release.
#include "app/option_strip.h"
#include "app/options_dialog.h"
#include "core/cp1251.h"
#include "started.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QToolButton>

namespace {

// A program folder whose settings have the sound on, so the words can be heard.
void speaking(const QDir& folder) {
    QFile::copy(RASKRASKA_SOURCE_DIR "/resources/config.ini", folder.filePath("config.ini"));
}

void click(app::TForm1* form, const char* control) {
    auto* button = form->findChild<QToolButton*>(control);
    QVERIFY2(button && button->isVisible(), control);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestWindowTools : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each tool, with each button that runs it, changes the page and adds exactly one state.
    void everyToolDrawsOneStepPerRelease_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("draws");
        const int left = Qt::LeftButton, middle = Qt::MiddleButton, right = Qt::RightButton;
        QTest::newRow("brush") << "But_kist" << left << true;
        QTest::newRow("brush, middle") << "But_kist" << middle << true;
        QTest::newRow("brush, right: only the lens") << "But_kist" << right << false;
        QTest::newRow("eraser") << "But_Erase" << left << true;
        QTest::newRow("eraser, right") << "But_Erase" << right << true;
        QTest::newRow("eraser, middle: nothing") << "But_Erase" << middle << false;
        QTest::newRow("spray") << "But_Bolonchik" << left << true;
        QTest::newRow("shapes") << "BitBtn6" << left << true;
        QTest::newRow("shapes, right") << "BitBtn6" << right << true;
        QTest::newRow("fill") << "But_Kras" << left << true;
    }
    void everyToolDrawsOneStepPerRelease() {
        QFETCH(QString, control);
        QFETCH(int, button);
        QFETCH(bool, draws);
        Started s;
        // A wide black stroke first, so that the eraser shows too; then red.
        click(s.form, "But_kist");
        s.form->PenSizeClick(0);
        auto* black = s.form->findChild<QLabel*>("Image8_Color");
        QTest::mouseClick(black, Qt::LeftButton, {}, black->rect().center());
        const QPoint centre = s.form->PaintBox1->rect().center();
        drag(s.form->PaintBox1, Qt::LeftButton,
             {centre - QPoint(100, 0), centre + QPoint(100, 0), centre + QPoint(100, 60)});
        auto* red = s.form->findChild<QLabel*>("Image1_Color");
        QTest::mouseClick(red, Qt::LeftButton, {}, red->rect().center());
        click(s.form, qPrintable(control));
        const QImage before = s.form->page().PageBitmap();
        const int back = s.form->page().history().statesBack();
        // The page's own lines stay black through the stroke and take no fill: the press starts
        // on the stroke beside them, whatever page the start drew.
        QPoint start = centre + QPoint(-20, -5);
        while (before.pixel(start) == qRgb(0, 0, 0))
            start.rx() += 1;
        drag(s.form->PaintBox1, Qt::MouseButton(button),
             {start, start + QPoint(50, 30), start + QPoint(80, 45)});
        QCOMPARE(s.form->page().PageBitmap() != before, draws);
        QCOMPARE(s.form->page().history().statesBack(), back + (draws ? 1 : 0));
        QVERIFY(!s.form->AppState.PointerDown);
    }

    // "Контуры не стираются", on unless the settings say 0: scribbles and the eraser across a
    // page leave its own lines black; switched off, they paint over them as specified.
    void scribblesLeaveThePagesLines_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("keep");
        for (const char* tool : {"But_kist", "But_Erase", "But_Bolonchik"})
            for (const bool keep : {true, false})
                QTest::addRow("%s, %s", tool, keep ? "on" : "off") << QString(tool) << keep;
    }
    void scribblesLeaveThePagesLines() {
        QFETCH(QString, control);
        QFETCH(bool, keep);
        Started s(true, [keep](const QDir& folder) {
            QFile f(folder.filePath("config.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(core::toCp1251(QString("[Настройки]\r\nKeepOutlines=%1\r\n").arg(int(keep))));
        });
        QCOMPARE(s.form->Fm_Options->CheckBox_KeepOutlines->isChecked(), keep);
        s.clickTree(s.firstPageOfPack(0));
        QTest::mouseClick(s.form->PaintBox1, Qt::LeftButton, {}, {2, 2}); // paint for the eraser
        click(s.form, qPrintable(control));
        s.form->PenSizeClick(0);
        const QImage before = s.form->page().PageBitmap();
        const QSize size = before.size();
        QList<QPoint> zigzag;
        for (int x = 20; x < size.width() - 20; x += 25)
            zigzag << QPoint(x, (x / 25 % 2 ? size.height() / 3 : 2 * size.height() / 3));
        drag(s.form->PaintBox1, Qt::LeftButton, zigzag);
        const QImage& after = s.form->page().PageBitmap();
        int lost = 0, changed = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                changed += after.pixel(x, y) != before.pixel(x, y);
                lost += before.pixel(x, y) == qRgb(0, 0, 0) && after.pixel(x, y) != qRgb(0, 0, 0);
            }
        QVERIFY(changed > 100);
        QCOMPARE(lost == 0, keep);
    }

    // The spray and the eraser hiss from the press to the release; ticking "Отключить все звуки"
    // stops a hiss at once, and while it is ticked a press is silent.
    void loopsFromPressToRelease_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("loop");
        QTest::newRow("spray") << "But_Bolonchik"
                               << "loop SNDFUSE";
        QTest::newRow("eraser") << "But_Erase"
                                << "loop SNDSTIR";
    }
    void loopsFromPressToRelease() {
        QFETCH(QString, control);
        QFETCH(QString, loop);
        Started s;
        s.form->Fm_Options->CheckBox_Sound->setChecked(false);
        click(s.form, qPrintable(control));
        s.player->requests.clear();
        const QPoint at = s.form->PaintBox1->rect().center();
        QTest::mousePress(s.form->PaintBox1, Qt::LeftButton, {}, at);
        QCOMPARE(s.player->requests, QStringList{loop});
        QTest::mouseRelease(s.form->PaintBox1, Qt::LeftButton, {}, at);
        QCOMPARE(s.player->requests, (QStringList{loop, "stop"}));

        QTest::mousePress(s.form->PaintBox1, Qt::LeftButton, {}, at);
        s.form->Fm_Options->CheckBox_Sound->click();
        QCOMPARE(s.player->requests, (QStringList{loop, "stop", loop, "stop"}));
        QTest::mouseRelease(s.form->PaintBox1, Qt::LeftButton, {}, at);
        s.player->requests.clear();
        QTest::mousePress(s.form->PaintBox1, Qt::LeftButton, {}, at);
        QVERIFY(!s.player->requests.contains(loop));
        QTest::mouseRelease(s.form->PaintBox1, Qt::LeftButton, {}, at);
    }

    // The eraser's dashed square shows on the screen over the page; the page never keeps it.
    void eraserOutlineOnlyOnTheScreen() {
        Started s;
        // On white paper: the random page's own lines stay black under the eraser and would
        // darken the edge where the dashes are counted.
        s.form->page().paint([](QImage& bitmap) {
            bitmap.fill(Qt::white);
            return bitmap.rect();
        });
        click(s.form, "But_Erase");
        s.form->PenSizeClick(4); // half side 10
        const QPoint at = s.form->PaintBox1->rect().center();
        QTest::mousePress(s.form->PaintBox1, Qt::LeftButton, {}, at);
        const QImage screen = s.form->PaintBox1->grab().toImage();
        int dark = 0;
        for (int x = at.x() - 10; x < at.x() + 10; ++x)
            dark += qGray(screen.pixel(x, at.y() - 10)) < 64;
        QVERIFY(dark >= 5 && dark <= 15); // dashed: some of the edge, not all
        for (int x = at.x() - 10; x < at.x() + 10; ++x)
            QCOMPARE(s.form->page().PageBitmap().pixel(x, at.y() - 10), qRgb(255, 255, 255));
        QTest::mouseRelease(s.form->PaintBox1, Qt::LeftButton, {}, at);
        const QImage after = s.form->PaintBox1->grab().toImage();
        QCOMPARE(after.pixel(at - QPoint(10, 10)), qRgb(255, 255, 255));
    }

    // The effect buttons are there but hidden; one that is made to click changes the page at
    // once, with no history step and no sound, and "Инвертировать" twice gives the page back.
    void hiddenEffectButtons() {
        Started s(true, speaking);
        s.player->requests.clear();
        const QImage page = s.form->page().PageBitmap();
        const int back = s.form->page().history().statesBack();
        for (const char* name : {"btn9", "btn10", "btn11", "btn12"})
            QVERIFY(!s.form->findChild<QAbstractButton*>(name)->isVisibleTo(s.form));
        auto* invert = s.form->findChild<QAbstractButton*>("btn11");
        QCOMPARE(invert->text(), QString("Инвертировать"));
        invert->click();
        QCOMPARE(s.form->page().PageBitmap().pixel(0, 0), qRgb(0, 0, 0)); // white paper inverted
        invert->click();
        QCOMPARE(s.form->page().PageBitmap(), page);
        s.form->findChild<QAbstractButton*>("btn10")->click();
        QVERIFY(s.form->page().PageBitmap() != page);
        QCOMPARE(s.form->page().history().statesBack(), back);
        QVERIFY(s.player->requests.isEmpty());
    }

    // Each pen-size and shape button sets its choice and says its word; a renamed control would
    // fail here, never go silent.
    void optionButtonsChooseAndSpeak_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("penSize");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("word");
        QTest::newRow("huge") << "But_kist"
                              << "BitBtn5" << 70 << ""
                              << "once GIGANT";
        QTest::newRow("big") << "But_kist"
                             << "BitBtn7" << 70 << ""
                             << "once BIG";
        QTest::newRow("middle") << "But_Erase"
                                << "BitBtn8" << 50 << ""
                                << "once SREDNI";
        QTest::newRow("small") << "But_Bolonchik"
                               << "BitBtn20" << 25 << ""
                               << "once MALENK";
        QTest::newRow("tiny") << "But_kist"
                              << "BitBtn21" << 10 << ""
                              << "once MALUS";
        QTest::newRow("circle") << "BitBtn6"
                                << "btn2" << 25 << "Круг"
                                << "once KRUG";
        QTest::newRow("square") << "BitBtn6"
                                << "btn1" << 25 << "Квадрат"
                                << "once KVADRAT";
        QTest::newRow("triangle") << "BitBtn6"
                                  << "btn4" << 25 << "Треугольник"
                                  << "once TREUGOLNIK";
        QTest::newRow("line") << "BitBtn6"
                              << "btn3" << 25 << "Линия"
                              << "once LINIA";
        QTest::newRow("rhombus") << "BitBtn6"
                                 << "btn13" << 25 << "Ромб"
                                 << "once ROMB";
        QTest::newRow("hexagon") << "BitBtn6"
                                 << "btn7" << 25 << "Многоугольник"
                                 << "once MNOGOUGOLNIK";
        QTest::newRow("trapezium") << "BitBtn6"
                                   << "btn8" << 25 << "Трапеция"
                                   << "once TRAPECIA";
    }
    void optionButtonsChooseAndSpeak() {
        QFETCH(QString, tool);
        QFETCH(QString, control);
        QFETCH(QString, shape);
        QFETCH(QString, word);
        Started s(true, speaking);
        click(s.form, qPrintable(tool));
        s.player->requests.clear();
        click(s.form, qPrintable(control));
        QTEST(s.form->AppState.PenSize, "penSize");
        if (!shape.isEmpty()) {
            QCOMPARE(s.form->AppState.CurrentShape, shape);
            QCOMPARE(s.form->AppState.CurrentTool, core::tool::Shapes);
        }
        QCOMPARE(s.player->requests, QStringList{word});
    }

    // The handlers keep their names: a tool button's handler chooses its tool, and the rows'
    // arrows scroll their row, as clicking the button does.
    void handlersKeepTheirNames() {
        Started s;
        using Handler = void (app::TForm1::*)();
        const std::pair<Handler, QString> tools[] = {
            {&app::TForm1::But_PipetkaClick, core::tool::Shapes},
            {&app::TForm1::But_kistClick, core::tool::Brush},
            {&app::TForm1::But_EraseClick, core::tool::Eraser},
            {&app::TForm1::But_KrasClick, core::tool::Fill},
            {&app::TForm1::But_SnegClick, core::tool::Stamp},
            {&app::TForm1::But_BolonchikClick, core::tool::Spray},
        };
        for (const auto& [handler, tool] : tools) {
            (s.form->*handler)();
            QCOMPARE(s.form->AppState.CurrentTool, tool);
        }
        const struct {
            app::ThumbnailRow* row;
            Handler back, on;
        } rows[] = {{s.form->PageControl_Dop->TextureRow, &app::TForm1::Button_1Click,
                     &app::TForm1::Button_2Click},
                    {s.form->PageControl_Dop->StampRow, &app::TForm1::BitBtn9Click,
                     &app::TForm1::BitBtn3Click}};
        for (const auto& r : rows) {
            const int first = r.row->strip().First;
            (s.form->*r.on)();
            QCOMPARE(r.row->strip().First, first + 1);
            (s.form->*r.back)();
            QCOMPARE(r.row->strip().First, first);
        }
    }
};
RASKRASKA_TEST(TestWindowTools)
#include "test_window_tools.moc"
