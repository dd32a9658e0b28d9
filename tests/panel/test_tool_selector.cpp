// Choosing tools and colours: NewCursor's page, cursor and words, the swatches and the
// children's palette.
#include "test_registry.h"

#include "core/app_state.h"
#include "panel/palette.h"
#include "panel/speech.h"
#include "panel/swatch_events.h"
#include "panel/tool_cursor.h"
#include "panel/tool_selector.h"
#include "recording_player.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

using panel::OptionPage;

// A selector whose page, cursor and words are written down.
struct Selection {
    core::AppState state;
    RecordingPlayer player;
    bool soundOff = false;
    panel::Speech speech{state, player, [this] { return soundOff; }};
    std::vector<OptionPage> pages;
    std::vector<QCursor> cursors;
    panel::ToolSelector selector{state,
                                 {[this](OptionPage p) { pages.push_back(p); },
                                  [this](const QCursor& c) { cursors.push_back(c); },
                                  [this](const QString& name) { speech.SpeakName(name); }}};

    Selection() {
        state.Language = core::language::Russian;
        state.CurrentTool = core::tool::Fill;
        state.CurrentColour = 0xFF0000;
    }
};

int countColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += (row[x] | 0xFF000000u) == (colour | 0xFF000000u);
    }
    return n;
}

} // namespace

class TestToolSelector : public QObject {
    Q_OBJECT
private slots:
    void newCursorByTool_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("page");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("hotspot");
        QTest::addColumn<bool>("painted");
        QTest::addColumn<QStringList>("clips"); // choosing red with the tool current
        using namespace core::tool;
        const QStringList red{"once RED"};
        QTest::newRow("fill") << Fill << int(OptionPage::Fill) << QSize(144, 102) << QPoint(1, 7)
                              << true << red;
        QTest::newRow("brush") << Brush << int(OptionPage::PenSize) << QSize(201, 230)
                               << QPoint(0, 0) << true << red;
        QTest::newRow("spray") << Spray << int(OptionPage::PenSize) << QSize(110, 146)
                               << QPoint(5, 10) << true << red;
        QTest::newRow("eraser") << Eraser << int(OptionPage::PenSize) << QSize(87, 69)
                                << QPoint(0, 0) << false << red;
        QTest::newRow("stamp") << Stamp << int(OptionPage::Stamp) << QSize(69, 105) << QPoint(5, 5)
                               << false << red;
        // The shapes wear the brush cursor, and their word follows (and cuts off) the colour's.
        QTest::newRow("shapes") << Shapes << int(OptionPage::Shapes) << QSize(201, 230)
                                << QPoint(0, 0) << true << QStringList{"once RED", "once FIGURA"};
    }
    void newCursorByTool() {
        QFETCH(QString, tool);
        Selection s;
        s.state.CurrentTool = tool;
        s.selector.NewCursor("Красный", 0x0000FF, true);
        QCOMPARE(s.state.CurrentColour, core::TColor(0x0000FF));
        QVERIFY(s.state.BrushKind.isEmpty());
        QCOMPARE(int(s.pages.size()), 1);
        QTEST(int(s.pages[0]), "page");
        QCOMPARE(int(s.cursors.size()), 1);
        QTEST(s.cursors[0].pixmap().size(), "size");
        QTEST(s.cursors[0].hotSpot(), "hotspot");
        QTEST(s.player.requests, "clips");

        const auto art = panel::toolRow(tool)->cursor;
        QVERIFY(art);
        const QImage red = panel::tintedPicture(*art, 0x0000FF);
        QFETCH(bool, painted);
        if (painted) {
            // Every key pixel reached from the seeds now shows the colour; none is left.
            QVERIFY(countColour(red, qRgb(255, 0, 0)) > 20);
            QCOMPARE(countColour(red, *art->key), 0);
            for (const QPoint& seed : art->seeds)
                QCOMPARE(red.pixel(seed) | 0xFF000000u, qRgb(255, 0, 0));
        } else {
            QVERIFY(red == panel::tintedPicture(*art, 0x00FF00)); // unpainted in any colour
        }
        // The hotspot is on the picture, or the platform would show the arrow instead.
        QCOMPARE(qAlpha(s.cursors[0].pixmap().toImage().pixel(s.cursors[0].hotSpot())), 255);
    }

    // On a screen of pixel ratio 2 the cursor keeps its size: twice the pixels, hotspot too.
    void cursorFollowsThePixelRatio() {
        Selection s;
        s.state.CurrentTool = core::tool::Fill;
        s.selector.setPixelRatio(2);
        s.selector.NewCursor("Красный", 0x0000FF, false);
        QCOMPARE(s.cursors.back().pixmap().size(), QSize(288, 204));
        QCOMPARE(s.cursors.back().hotSpot(), QPoint(2, 14));
        QCOMPARE(qAlpha(s.cursors.back().pixmap().toImage().pixel(2, 14)), 255);
    }

    void silentWhenAskedOrSwitchedOffOrForAll() {
        Selection s;
        s.selector.NewCursor("Синий", 0xFF0000, false);
        s.soundOff = true;
        s.selector.NewCursor("Красный", 0x0000FF, true);
        s.soundOff = false;
        s.selector.pickColour(0x123456);
        QVERIFY(s.player.requests.isEmpty());
        QCOMPARE(int(s.cursors.size()), 3); // the cursor and page are updated all the same
        QCOMPARE(int(s.pages.size()), 3);
    }

    void toolButtons_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("kind");
        using namespace core::tool;
        QTest::newRow("shapes") << Shapes << "once FIGURA"
                                << "Круг"
                                << "специальная";
        QTest::newRow("brush") << Brush << "once SOUND_RIS"
                               << ""
                               << "обычная";
        QTest::newRow("eraser") << Eraser << "once SOUND_STTIR"
                                << ""
                                << "специальная";
        QTest::newRow("fill") << Fill << "once SOUND_ZAL"
                              << ""
                              << "специальная";
        QTest::newRow("stamp") << Stamp << "once VOLSHEBNIK"
                               << ""
                               << "специальная";
        QTest::newRow("spray") << Spray << "once PSHIK"
                               << ""
                               << "специальная";
    }
    void toolButtons() {
        QFETCH(QString, tool);
        Selection s;
        s.state.ColourKind = core::colourkind::Special;
        s.state.CurrentTexture = 3;
        s.selector.chooseTool(tool);
        QCOMPARE(s.state.CurrentTool, tool);
        QTEST(s.state.CurrentShape, "shape");
        QTEST(s.state.ColourKind, "kind");
        QCOMPARE(s.state.CurrentTexture, 3); // the texture choice stays
        QTEST(s.player.requests.join(','), "clip");
    }

    void multicolourSurvivesAChangeOfTool() {
        Selection s;
        s.selector.chooseSwatch(panel::swatches()[8]);
        QCOMPARE(s.state.BrushKind, core::MulticolourKind);
        s.state.CurrentColour = 4242; // a fill in multicolour mode left a random colour
        for (const QString& tool : {core::tool::Eraser, core::tool::Brush, core::tool::Fill,
                                    core::tool::Spray, core::tool::Stamp, core::tool::Shapes}) {
            s.selector.chooseTool(tool);
            QCOMPARE(s.state.BrushKind, core::MulticolourKind);
            QCOMPARE(s.state.CurrentColour, core::MulticolourMarker);
        }
        s.selector.chooseSwatch(panel::swatches()[0]);
        QVERIFY(s.state.BrushKind.isEmpty());
        QCOMPARE(s.state.CurrentColour, core::TColor(0x0000FF));
        QVERIFY(s.state.BrushKind != QStringLiteral("цветной")); // exact comparison
    }

    void swatches_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<core::TColor>("colour");
        QTest::addColumn<QString>("clip");
        QTest::addColumn<bool>("resets");
        const char* clips[] = {"RED", "YELLOW", "ORANGE", "GREEN",  "BLUE",
                               "SKY", "BLACK",  "WHITE",  "CVETNOI"};
        const core::TColor colours[] = {0x0000FF, 0x00FFFF, 0x0080FF,
                                        0x008000, 0xFF0000, 0xFFFF00,
                                        0x1A1A1A, 0xFFFFFF, core::MulticolourMarker};
        for (int i = 0; i < 9; ++i)
            QTest::newRow(clips[i]) << i << colours[i] << QString("once ") + clips[i] << (i != 5);
    }
    void swatches() {
        QFETCH(int, index);
        Selection s;
        s.state.CurrentTexture = 5;
        s.state.ColourKind = core::colourkind::Ordinary;
        s.selector.chooseSwatch(panel::swatches()[std::size_t(index)]);
        QTEST(s.state.CurrentColour, "colour");
        QTEST(s.player.requests.join(','), "clip");
        QFETCH(bool, resets);
        // Light blue leaves the texture and the colour kind as they were.
        QCOMPARE(s.state.CurrentTexture, resets ? 0 : 5);
        QCOMPARE(s.state.ColourKind,
                 resets ? core::colourkind::Special : core::colourkind::Ordinary);
    }

    void childrensPalettePicks() {
        const QImage palette = panel::childrensPalette();
        QCOMPARE(palette.size(), QSize(833, 112));
        // Every cell gives exactly its table colour.
        QFile cells(RASKRASKA_SOURCE_DIR "/resources/art/palette_cells.csv");
        QVERIFY(cells.open(QIODevice::ReadOnly | QIODevice::Text));
        int count = 0;
        for (const QByteArray& line : cells.readAll().split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(',');
            if (f.size() != 5 || f[0] == "row")
                continue;
            const QRgb expected = 0xFF000000u | f[4].toUInt(nullptr, 16);
            const auto picked = panel::paletteColourAt(palette, {f[2].toInt(), f[3].toInt()});
            QVERIFY(picked);
            QCOMPARE(core::toQRgb(*picked), expected);
            ++count;
        }
        QCOMPARE(count, 119);
        // The grey ground after the last cell of row 4, and nothing outside the picture.
        QCOMPARE(core::toQRgb(*panel::paletteColourAt(palette, {828, 100})), qRgb(238, 238, 238));
        QVERIFY(!panel::paletteColourAt(palette, {833, 0}));

        Selection s;
        s.selector.chooseSwatch(panel::swatches()[8]); // multicolour on
        s.state.CurrentTexture = 2;
        s.player.requests.clear();
        s.selector.pickColour(0x112233);
        QCOMPARE(s.state.CurrentColour, core::TColor(0x112233));
        QVERIFY(s.state.BrushKind.isEmpty());
        QCOMPARE(s.state.CurrentTexture, 2);
        QVERIFY(s.player.requests.isEmpty()); // "all" names no colour
    }

    void separatorLinesAreDark() {
        const QImage palette = panel::childrensPalette();
        // Between the first two cells of row 1 the line is dark.
        int darkest = 255 * 3;
        for (int x = 20; x < 36; ++x) {
            const QRgb c = palette.pixel(x, 14);
            darkest = std::min(darkest, qRed(c) + qGreen(c) + qBlue(c));
        }
        QVERIFY(darkest < 3 * 80);
    }

    void hoverSwapAndAnyButtonSelects() {
        std::vector<QString> chosen;
        QWidget tab;
        panel::SwatchEvents events(&tab, [&](const panel::Swatch& s) { chosen.push_back(s.name); });
        auto* red = new QLabel(&tab);
        auto* multi = new QLabel(&tab);
        events.watch(red, *panel::swatchFor(0x0000FF));
        events.watch(multi, *panel::swatchFor(core::MulticolourMarker));
        const QImage plain = panel::swatchPixmap(panel::swatches()[0], false).toImage();
        const QImage hover = panel::swatchPixmap(panel::swatches()[0], true).toImage();
        QVERIFY(plain != hover);
        QCOMPARE(red->pixmap().toImage(), plain);
        QEnterEvent enter({5, 5}, {5, 5}, {5, 5});
        QCoreApplication::sendEvent(red, &enter);
        QCOMPARE(red->pixmap().toImage(), hover);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(red, &leave);
        QCOMPARE(red->pixmap().toImage(), plain);
        const QImage blot = multi->pixmap().toImage();
        QCoreApplication::sendEvent(multi, &enter);
        QCOMPARE(multi->pixmap().toImage(), blot); // no hover picture for the multicolour blot

        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::mousePress(red, b);
        QCOMPARE(chosen, (std::vector<QString>{"Красный", "Красный", "Красный"}));
        // The paper around the blot is see-through.
        QCOMPARE(qAlpha(plain.pixel(0, plain.height() - 1)), 0);

        // A smaller layout shows the same pictures smaller, and still swaps them.
        events.setScale(0.5, 1);
        QCOMPARE(red->pixmap().size(), QSize(52, 58));
        QCoreApplication::sendEvent(red, &enter);
        QCOMPARE(red->pixmap().toImage(),
                 panel::swatchPixmap(panel::swatches()[0], true, 0.5).toImage());
    }
};
RASKRASKA_TEST(TestToolSelector)
#include "test_tool_selector.moc"
