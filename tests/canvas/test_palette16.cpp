#include "canvas/palette16.h"
#include "test_registry.h"

#include <QTest>

class TestPalette16 : public QObject {
    Q_OBJECT
private slots:
    // Greys on both sides of each point halfway between two palette greys (0, 128, 192, 255),
    // and the ties: grey 64 is as far from black as from every 0/128 corner (maroon ... gray),
    // grey 160 as far from gray as from silver; the lower palette index wins.
    void greysAroundTheMidpoints_data() {
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<QRgb>("expected");
        const QRgb black = qRgb(0, 0, 0), gray = qRgb(128, 128, 128), silver = qRgb(192, 192, 192),
                   white = qRgb(255, 255, 255);
        const struct {
            int grey;
            QRgb expected;
        } greys[] = {{63, black},   {64, black},   {65, gray},   {95, gray},
                     {96, gray},    {97, gray},    {159, gray},  {160, gray},
                     {161, silver}, {223, silver}, {224, white}, {225, white}};
        for (const auto& row : greys)
            QTest::addRow("grey %d", row.grey) << row.grey << row.grey << row.grey << row.expected;
        QTest::newRow("64,0,0: black and maroon tie") << 64 << 0 << 0 << black;
        QTest::newRow("0,0,64: black and navy tie") << 0 << 0 << 64 << black;
        QTest::newRow("128,64,0: maroon and olive tie") << 128 << 64 << 0 << qRgb(128, 0, 0);
        QTest::newRow("191,0,0: maroon") << 191 << 0 << 0 << qRgb(128, 0, 0);
        QTest::newRow("192,0,0: red") << 192 << 0 << 0 << qRgb(255, 0, 0);
    }
    void greysAroundTheMidpoints() {
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(QRgb, expected);
        QCOMPARE(canvas::nearestStandardColour(qRgb(r, g, b)), expected);
        canvas::PaletteMapper mapper; // the cached path the page loader takes
        QCOMPARE(mapper.map(qRgb(r, g, b)), expected);
    }
};
RASKRASKA_TEST(TestPalette16)
#include "test_palette16.moc"
