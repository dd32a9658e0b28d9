// The chosen item of each row, which glows, and the glow itself.
#include "test_registry.h"

#include "core/app_state.h"
#include "core/vocabulary.h"
#include "panel/chosen_glow.h"
#include "panel/chosen_items.h"
#include "panel/palette.h"
#include "panel/tools.h"
#include "sound/spoken_words.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using panel::ChosenItems;
using ChoiceRow = panel::ChosenItems::Row;

namespace {

// Gives the item's index in the tools table, or -1 when no entry has this literal. -1 is also what
// the expected rows below use for a row where nothing glows.
int toolIndex(const QString& literal) {
    const auto& table = panel::tools();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].literal == literal)
            return int(i);
    return -1;
}

} // namespace

// QTest runs follow() and glow() once for each row that their _data slots add. The follow cases
// compare items held after a scripted state, the signal test counts announcements, and the glow
// cases read painted pixels back.
class TestChosenItems : public QObject {
    Q_OBJECT
private slots:
    void follow_data();
    void follow();
    void onlyARealChangeIsAnnounced();
    void glow_data();
    void glow();
};

// A script of choices on a state (the fill tool, blue, pen 25, the circle, no texture, no set),
// followed after each step, and what each row holds at the end:
//   tool X | colour RRGGBB (0x00BBGGRR as the program keeps it) | multi | texture N | stamp N
//   shape X | pen N (the size the state gets) | press N (pen-size button N, as a press)
void TestChosenItems::follow_data() {
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QList<int>>("rows"); // tools, pen sizes, shapes, colours, textures, sets
    // Tool indexes are looked up, so the cases survive a reordered tools table. Pen sizes, shapes
    // and swatches are written as plain indexes and must be changed along with their lists.
    const int fill = toolIndex(core::tool::Fill), brush = toolIndex(core::tool::Brush),
              shapes = toolIndex(core::tool::Shapes), stamp = toolIndex(core::tool::Stamp);
    const int palette = ChosenItems::paletteItem();
    auto row = [](const char* name, QStringList script, QList<int> rows) {
        QTest::newRow(name) << script << rows;
    };
    // Pen 25 is button 3 and blue is swatch 4. No texture is still an item, the plain button 0,
    // while no stamp set leaves its row at -1.
    row("as the program starts", {}, {fill, 3, 0, 4, 0, -1});
    row("a tool", {"tool Рисовать"}, {brush, 3, 0, 4, 0, -1});
    row("tools one after another: only the last glows",
        {"tool Рисовать", "tool Фигуры", "tool Штамп"}, {stamp, 3, 0, 4, 0, -1});
    row("a swatch", {"colour 0000FF"}, {fill, 3, 0, 0, 0, -1});
    row("a palette colour no swatch has", {"colour 123456"}, {fill, 3, 0, palette, 0, -1});
    // The swatch is found by the colour's value, so it does not matter that the colour came from
    // the palette.
    row("a palette colour a swatch has glows on the swatch", {"colour 008000"},
        {fill, 3, 0, 3, 0, -1});
    row("multicolour", {"multi"}, {fill, 3, 0, 8, 0, -1});
    // The script drops the texture itself, because its colour step changes only the colour and the
    // brush kind.
    row("a texture, then a colour that drops it: the plain button glows",
        {"texture 7", "colour 0000FF", "texture 0"}, {fill, 3, 0, 0, 0, -1});
    row("a texture kept under light blue", {"texture 7", "colour FFFF00"}, {fill, 3, 0, 5, 7, -1});
    row("a shape", {"tool Фигуры", "shape Ромб"}, {shapes, 3, 4, 4, 0, -1});
    row("a stamp set", {"tool Штамп", "stamp 5"}, {stamp, 3, 0, 4, 0, 5});
    row("a pen size", {"pen 50"}, {fill, 2, 0, 4, 0, -1});
    // Buttons 0 and 1 have the same size, so the state alone cannot tell them apart; the press has
    // to be remembered.
    row("the largest two share a size: the one pressed glows", {"press 0"}, {fill, 0, 0, 4, 0, -1});
    row("the second largest", {"press 1"}, {fill, 1, 0, 4, 0, -1});
    // Button 4 was pressed, but its size no longer matches the state's 70, so the press gives way
    // to the first button of that size, 0.
    row("a size set without a press: its first button", {"press 4", "pen 70"},
        {fill, 0, 0, 4, 0, -1});
    row("a tool that knows no row's item glows nowhere in its row", {"tool nosuch"},
        {-1, 3, 0, 4, 0, -1});
    row("a texture or a set past the rows", {"texture 99", "stamp 9"}, {fill, 3, 0, 4, 0, -1});
}

void TestChosenItems::follow() {
    QFETCH(QStringList, script);
    QFETCH(QList<int>, rows);
    core::AppState state;
    state.CurrentTool = core::tool::Fill;
    state.CurrentColour = 0xFF0000; // blue
    state.PenSize = 25;
    state.CurrentShape = core::shape::Circle;
    ChosenItems chosen;
    // Followed once before the script, so the empty script checks the starting state itself.
    chosen.follow(state);
    for (const QString& step : script) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        // Everything after the first space is the argument; "multi" has none and gets an empty
        // string.
        const QString arg = step.section(QLatin1Char(' '), 1);
        if (verb == QLatin1String("tool"))
            state.CurrentTool = arg;
        else if (verb == QLatin1String("colour")) {
            state.CurrentColour = arg.toUInt(nullptr, 16);
            // Multicolour is a marker colour together with a brush kind, so choosing a plain
            // colour has to clear the kind too.
            state.BrushKind.clear();
        } else if (verb == QLatin1String("multi")) {
            state.CurrentColour = core::MulticolourMarker;
            state.BrushKind = core::MulticolourKind;
        } else if (verb == QLatin1String("texture"))
            state.CurrentTexture = arg.toInt();
        else if (verb == QLatin1String("stamp"))
            state.CurrentStampSet = arg.toInt();
        else if (verb == QLatin1String("shape"))
            state.CurrentShape = arg;
        else if (verb == QLatin1String("pen"))
            state.PenSize = arg.toInt();
        else if (verb == QLatin1String("press")) {
            // The state gets the button's size before the choice is made, so the follow() after
            // this step finds the two in agreement and must keep the pressed button.
            state.PenSize = sound::penSizes().at(size_t(arg.toInt())).size;
            chosen.choose(ChoiceRow::PenSizes, arg.toInt());
        } else
            QFAIL(qPrintable(step));
        chosen.follow(state);
    }
    QList<int> held;
    // Walks the rows in enum order, so the numbers in the "rows" column must stand in that order.
    for (int r = 0; r < ChosenItems::RowCount; ++r)
        held << chosen.chosen(ChoiceRow(r));
    QCOMPARE(held, rows);
    // Asking about -1 must give false even for a row that holds -1. Running to 70 goes past the
    // last of the 64 textures.
    for (int r = 0; r < ChosenItems::RowCount; ++r)
        for (int item = -1; item <= 70; ++item)
            QCOMPARE(chosen.isChosen(ChoiceRow(r), item), item >= 0 && item == rows[r]);
}

// The window repaints the two buttons a change names, and nothing when nothing changed.
void TestChosenItems::onlyARealChangeIsAnnounced() {
    ChosenItems chosen;
    // The signal carries the row, the item left and the item now chosen, in that order.
    QSignalSpy spy(&chosen, &ChosenItems::changed);
    chosen.choose(ChoiceRow::Colours, 2);
    // The repeated 2 must stay silent, so four calls give three signals.
    chosen.choose(ChoiceRow::Colours, 2);
    chosen.choose(ChoiceRow::Colours, 5);
    chosen.choose(ChoiceRow::Textures, 3);
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(1).toInt(), ChosenItems::None);
    QCOMPARE(spy.at(1).at(0).value<ChoiceRow>(), ChoiceRow::Colours);
    QCOMPARE(spy.at(1).at(1).toInt(), 2);
    QCOMPARE(spy.at(1).at(2).toInt(), 5);
    QCOMPARE(spy.at(2).at(0).value<ChoiceRow>(), ChoiceRow::Textures);
    core::AppState state;
    // This first follow may announce changes, since the items above were chosen by hand. Only the
    // second, on an unchanged state, has to be silent.
    chosen.follow(state);
    spy.clear();
    chosen.follow(state);
    QCOMPARE(spy.size(), 0);
}

void TestChosenItems::glow_data() {
    QTest::addColumn<QSize>("button");
    QTest::addColumn<int>("scale");
    QTest::addColumn<double>("width");
    // The frame is an eleventh of the shorter side, at least 5: 103 by 116 gives about 9.4, while
    // 40 would give 3.6 and is raised to 5.
    QTest::newRow("tool button") << QSize(120, 120) << 1 << 120 / 11.0;
    QTest::newRow("tool button at twice the density") << QSize(120, 120) << 2 << 120 / 11.0;
    QTest::newRow("swatch") << QSize(103, 116) << 1 << 103 / 11.0;
    QTest::newRow("texture box") << QSize(80, 80) << 1 << 80 / 11.0;
    QTest::newRow("a small button keeps the frame thick") << QSize(40, 40) << 1 << 5.0;
}

// A thick warm frame inside the button, the picture's middle untouched, nothing outside.
void TestChosenItems::glow() {
    QFETCH(QSize, button);
    QFETCH(int, scale);
    QFETCH(double, width);
    // The offset of 10 and the 20 added to the canvas leave a margin on every side, where stray
    // paint would show.
    const QRect box(QPoint(10, 10), button);
    QCOMPARE(panel::chosenGlowWidth(box), width);
    QImage canvas(QSize(button.width() + 20, button.height() + 20) * scale,
                  QImage::Format_ARGB32_Premultiplied);
    // The painter now works in logical units, so the same box covers twice the pixels each way at
    // scale 2.
    canvas.setDevicePixelRatio(scale);
    const QRgb ground = qRgb(40, 90, 200); // a cool picture under the frame
    canvas.fill(ground);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter p(&canvas);
        panel::paintChosenGlow(p, box);
    }
    auto warm = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 80 && qBlue(c) < 90; };
    auto at = [&](double x, double y) { return canvas.pixel(int(x * scale), int(y * scale)); };
    // Across the middle of each side: warm for most of the frame's width, in device pixels too.
    const double mid = box.top() + box.height() / 2.0, centre = box.left() + box.width() / 2.0;
    int warmLeft = 0, warmTop = 0;
    // Steps inward from the edge in device pixels. A 120 button at scale 2 has a frame of 21.8, so
    // 23 pixels are looked at and at least 13 must be warm.
    for (int d = 0; d < int(width * scale) + 2; ++d) {
        warmLeft += warm(canvas.pixel(box.left() * scale + d, int(mid * scale)));
        warmTop += warm(canvas.pixel(int(centre * scale), box.top() * scale + d));
    }
    QVERIFY2(warmLeft >= int(width * scale * 0.6), qPrintable(QString::number(warmLeft)));
    QVERIFY2(warmTop >= int(width * scale * 0.6), qPrintable(QString::number(warmTop)));
    // The right and bottom sides are sampled at one point each, halfway into the frame.
    QVERIFY(warm(at(box.right() - width / 2, mid)));
    QVERIFY(warm(at(centre, box.bottom() - width / 2)));
    // The picture's middle shows as it is, and nothing is painted outside the button.
    QCOMPARE(at(centre, mid), ground);
    // Two and a half frame widths in, about 27 for a 120 button, the glow must have ended
    // completely.
    QCOMPARE(at(box.left() + width * 2.5, mid), ground);
    for (double x : {5.0, centre, box.right() + 5.0})
        for (double y : {5.0, box.bottom() + 5.0})
            QCOMPARE(at(x, y), ground);
    QCOMPARE(at(box.left() - 1, mid), ground);
    // QRect's right() is the last column inside the box, so this is the second column outside it.
    QCOMPARE(at(box.right() + 2, mid), ground);
}

// The .moc included next holds the meta-object code that a Q_OBJECT class declared in a .cpp file
// needs in order to link.
RASKRASKA_TEST(TestChosenItems)
#include "test_chosen_items.moc"
