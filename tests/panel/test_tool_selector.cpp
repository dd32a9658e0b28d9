// Choosing tools and colours: NewCursor's page, cursor and words, the swatches and the
// children's palette.
#include "test_registry.h"

#include "core/app_state.h"
#include "panel/palette.h"
#include "panel/picture_lists.h"
#include "panel/swatch_events.h"
#include "panel/tool_cursor.h"
#include "panel/tool_selector.h"
#include "sound/recording_player.h"
#include "sound/speech.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <set>

namespace {

using panel::OptionPage;

// A selector whose page, cursor and words are written down.
struct Selection {
    core::AppState state;
    RecordingPlayer player;
    bool soundOff = false;
    sound::Speech speech{state, player, [this] { return soundOff; }, panel::spokenNames()};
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

// The boxes of the key areas of a cursor's picture, each found from its seed, with a margin
// wide enough for their rims.
std::vector<QRect> keyAreas(const panel::CursorArt& art) {
    const QImage picture =
        QImage(":/art/" + art.picture + ".png").convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> boxes;
    for (const QPoint& seed : art.seeds) {
        QRect box;
        std::vector<QPoint> todo{seed};
        std::set<std::pair<int, int>> seen{{seed.x(), seed.y()}};
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            box |= QRect(p, QSize(1, 1));
            for (const QPoint& q :
                 {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)})
                if (picture.valid(q) && picture.pixel(q) == *art.key &&
                    seen.insert({q.x(), q.y()}).second)
                    todo.push_back(q);
        }
        boxes.push_back(box.adjusted(-8, -8, 8, 8));
    }
    return boxes;
}

// Pixels around the key areas that mix the art's ink and key colour, a fifth of the key or
// more: the rim of a key area left unpainted.
int keyBlends(const QImage& image, const panel::CursorArt& art) {
    const QRgb key = *art.key, ink = art.ink;
    const int d[3] = {qRed(key) - qRed(ink), qGreen(key) - qGreen(ink), qBlue(key) - qBlue(ink)};
    const std::vector<QRect> areas = keyAreas(art);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (std::none_of(areas.begin(), areas.end(),
                             [&](const QRect& r) { return r.contains(x, y); }))
                continue;
            const QRgb c = image.pixel(x, y);
            const int v[3] = {qRed(c) - qRed(ink), qGreen(c) - qGreen(ink), qBlue(c) - qBlue(ink)};
            const double t = double(v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) /
                             (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            bool onTheLine = t >= 0.2;
            for (int k = 0; k < 3; ++k)
                onTheLine = onTheLine && std::abs(v[k] - t * d[k]) <= 12;
            n += onTheLine;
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
        const QImage red = panel::tintedPicture(*art, {0x0000FF, false, {}});
        QFETCH(bool, painted);
        if (painted) {
            // Every key pixel reached from the seeds now shows the colour; none is left.
            QVERIFY(countColour(red, qRgb(255, 0, 0)) > 20);
            QCOMPARE(countColour(red, *art->key), 0);
            for (const QPoint& seed : art->seeds)
                QCOMPARE(red.pixel(seed) | 0xFF000000u, qRgb(255, 0, 0));
        } else {
            QVERIFY(red ==
                    panel::tintedPicture(*art, {0x00FF00, false, {}})); // unpainted in any colour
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

    // The fill's cursor shows the texture the fill will paint, tiled small from each key area's
    // corner; the other tools, which paint plain colour, show the colour.
    void theCursorShowsTheTexture() {
        Selection s;
        s.state.CurrentTexture = 3;
        const panel::CursorArt& can = *panel::toolRow(core::tool::Fill)->cursor;
        const QImage art = QImage(":/art/cursor_leika.png").convertToFormat(QImage::Format_RGB32);
        const QImage texture = panel::texturePicture(3);
        const QImage tile = texture
                                .scaled(panel::CursorTextureTile, panel::CursorTextureTile,
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
        const QImage tinted = panel::tintedPicture(can, {0x0000FF, false, texture});
        // The water at the spout (seed (6, 8)): its key pixels show the tile, from its corner.
        QRect spout;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (art.pixel(x, y) == *can.key)
                    spout |= QRect(x, y, 1, 1);
        QVERIFY(spout.contains(6, 8));
        for (int y = spout.top(); y <= spout.bottom(); ++y)
            for (int x = spout.left(); x <= spout.right(); ++x)
                if (art.pixel(x, y) == *can.key)
                    QCOMPARE(tinted.pixel(x, y), tile.pixel(x - spout.left(), y - spout.top()));

        // Through the selector: the texture while it is chosen, the colour once it is dropped.
        s.selector.NewCursor("Голубой", 0xFFFF00, false); // light blue keeps the texture
        const QImage withTexture = s.cursors.back().pixmap().toImage();
        QCOMPARE(withTexture.pixel(6, 8),
                 tile.pixel(6 - spout.left(), 8 - spout.top()) | 0xFF000000u);
        s.state.CurrentTexture = 0;
        s.selector.refreshCursor();
        QCOMPARE(s.cursors.back().pixmap().toImage().pixel(6, 8), qRgb(0, 255, 255));
        s.state.CurrentTexture = 3;
        s.state.CurrentTool = core::tool::Brush;
        s.selector.refreshCursor();
        QCOMPARE(s.cursors.back().pixmap().toImage().pixel(20, 21), qRgb(0, 255, 255));
    }

    // Multicolour shows a rainbow on every painted cursor, never the marker's brown.
    void multicolourShowsARainbow() {
        for (const QString& tool : {core::tool::Fill, core::tool::Brush, core::tool::Spray}) {
            const panel::CursorArt& art = *panel::toolRow(tool)->cursor;
            const QImage rainbow = panel::tintedPicture(art, {core::MulticolourMarker, true, {}});
            QCOMPARE(countColour(rainbow, core::toQRgb(core::MulticolourMarker)), 0);
            std::set<int> hues;
            for (int y = 0; y < rainbow.height(); ++y)
                for (int x = 0; x < rainbow.width(); ++x) {
                    const QColor c = rainbow.pixel(x, y);
                    if (c.hsvSaturation() == 255 && c.value() == 255)
                        hues.insert(c.hsvHue() / 60);
                }
            QVERIFY2(hues.size() >= 5, qPrintable(tool)); // red, yellow, green, blue, violet
        }
        Selection s;
        s.selector.chooseSwatch(panel::swatches()[8]);
        const QImage cursor = s.cursors.back().pixmap().toImage();
        QCOMPARE(countColour(cursor, core::toQRgb(core::MulticolourMarker)), 0);
        QVERIFY(cursor.pixel(90, 20) != core::toQRgb(core::MulticolourMarker));
    }

    // The rims around the key areas reach past the areas' corners: their paint is taken inside
    // the texture's tile and the rainbow's hues, so tinting never asks for a pixel off the tile
    // or a hue out of range (each would print a warning at every choice of a colour).
    void tintingStaysWithinItsPaint_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("paint"); // 0 a colour, 1 the rainbow, 2 a texture
        for (const QString& tool : {core::tool::Fill, core::tool::Brush, core::tool::Spray})
            for (int paint = 0; paint < 3; ++paint)
                QTest::addRow("%s %s", qPrintable(tool),
                              std::array{"colour", "rainbow", "texture"}[size_t(paint)])
                    << tool << paint;
    }
    void tintingStaysWithinItsPaint() {
        QFETCH(QString, tool);
        QFETCH(int, paint);
        QTest::failOnWarning(QRegularExpression(".*"));
        const panel::CursorArt& art = *panel::toolRow(tool)->cursor;
        for (const int texture : {1, 3, 17, 40, 64}) {
            const QImage tinted = panel::tintedPicture(
                art, {paint == 1 ? core::MulticolourMarker : core::TColor(0x00FF00), paint == 1,
                      paint == 2 ? panel::texturePicture(texture) : QImage()});
            QCOMPARE(tinted.size(), art.size);
        }
    }

    // Where the outline was blended with the key colour, the blend is with the paint now: no
    // pixel of the tinted cursor is a mix of the ink and the key colour any more.
    void noFringeOfTheKeyColour() {
        for (const QString& tool : {core::tool::Fill, core::tool::Brush, core::tool::Spray}) {
            const panel::CursorArt& art = *panel::toolRow(tool)->cursor;
            const QImage original = QImage(":/art/" + art.picture + ".png");
            for (const QRgb paint : {qRgb(0, 200, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)}) {
                const QImage tinted = panel::tintedPicture(art, {core::fromQRgb(paint), false, {}});
                QVERIFY(keyBlends(original, art) > 0); // the art has a rim to mend
                QCOMPARE(keyBlends(tinted, art), 0);
            }
        }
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
        // The grey ground (the empty slot after the last cell of row 4, the margin) picks
        // nothing, and nothing outside the picture does; a separator line picks its colour.
        QCOMPARE(palette.pixel(828, 100), qRgb(238, 238, 238));
        QVERIFY(!panel::paletteColourAt(palette, {828, 100}));
        QVERIFY(!panel::paletteColourAt(palette, {0, 0}));
        QVERIFY(!panel::paletteColourAt(palette, {833, 0}));
        QCOMPARE(core::toQRgb(*panel::paletteColourAt(palette, {2, 14})), palette.pixel(2, 14));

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
