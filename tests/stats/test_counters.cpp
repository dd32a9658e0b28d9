// Counting presses by colour and page, and the favourites picked from the counts.
#include "stats/counters.h"
#include "test_registry.h"

#include <QTest>

// Checks how a press is counted and how the favourites are picked from the counts. The first test
// sets a colour, brush and page in the state, presses twice, and looks for the counts in the
// expected entries and nowhere else. The second writes counts straight into the state, so it tests
// the choice apart from the counting. In both, entry 0 stands for "none".
class TestCounters : public QObject {
    Q_OBJECT
private slots:
    void countClick_data() {
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<bool>("multicolour");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("colourEntry"); // 0: no colour counted
        QTest::addColumn<int>("pageEntry");   // 0: no page counted
        // The low byte is red, so 0x0000FF is pure red and 0xFF0000 further down is blue.
        QTest::newRow("red") << 0x0000FFu << false << 3 << 1 << 3;
        QTest::newRow("white of the baby palette") << 0xFFFFFFu << false << 3 << 8 << 3;
        QTest::newRow("the palette's black") << 0x1A1A1Au << false << 1000 << 7 << 1000;
        // One step away from the red above and already not counted: the colour has to match
        // exactly.
        QTest::newRow("children's palette red") << 0x0000FEu << false << 3 << 0 << 3;
        QTest::newRow("pure black") << 0x000000u << false << 1 << 0 << 1;
        // The multicolour fill's random colour may equal a swatch's value by chance.
        QTest::newRow("multicolour on red's value") << 0x0000FFu << true << 3 << 0 << 3;
        QTest::newRow("first node, no page") << 0xFF0000u << false << 0 << 5 << 0;
        // Page 1000 is the last one counted, as the black row shows; 0 and 1001 fall outside,
        // though the colour still counts.
        QTest::newRow("beyond 1000, no page") << 0xFF0000u << false << 1001 << 5 << 0;
    }
    void countClick() {
        QFETCH(quint32, colour);
        QFETCH(bool, multicolour);
        QFETCH(int, page);
        QFETCH(int, colourEntry);
        QFETCH(int, pageEntry);
        core::AppState state;
        stats::nameColourCounts(state);
        state.CurrentColour = colour;
        state.BrushKind = multicolour ? core::MulticolourKind : QString();
        state.CurrentPageIndex = page;
        stats::CountClick(state);
        stats::CountClick(state);
        // The total grows in every row, even where no colour or no page is counted.
        QCOMPARE(state.TotalClicks, 2);
        for (int i = 1; i <= 10; ++i)
            QCOMPARE(state.ColourCounts[std::size_t(i)].count, i == colourEntry ? 2 : 0);
        // Sums the whole array, so a press counted under a wrong page shows up too.
        int pagesCounted = 0;
        for (const core::TRaskraskaCount& p : state.PageCounts)
            pagesCounted += p.count;
        QCOMPARE(pagesCounted, pageEntry ? 2 : 0);
        if (pageEntry)
            QCOMPARE(state.PageCounts[std::size_t(pageEntry)].count, 2);
        // Only one colour was pressed, so it must be the favourite, or 0 if its presses were not
        // counted.
        QCOMPARE(stats::favouriteColourEntry(state), colourEntry);
    }

    // The first strictly greater count wins, so on a tie the lower entry does.
    void favourites_data() {
        QTest::addColumn<QList<int>>("counts"); // entries 1, 2, 3, ...
        QTest::addColumn<int>("nodes");         // pages scanned: 1 .. nodes
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("page");
        QTest::newRow("nothing counted") << QList<int>{0, 0, 0} << 10 << 0 << 0;
        QTest::newRow("one highest") << QList<int>{1, 4, 2} << 10 << 2 << 2;
        QTest::newRow("tie keeps the lower") << QList<int>{0, 3, 1, 3} << 10 << 2 << 2;
        QTest::newRow("tie of all") << QList<int>{2, 2, 2, 2, 2, 2, 2, 2} << 10 << 1 << 1;
        // Entry 4 has the highest count, 9, and wins for colours. The page scan stops at 3 and
        // sees 1, 2, 1, so page 2 wins.
        QTest::newRow("page beyond the tree") << QList<int>{1, 2, 1, 9} << 3 << 4 << 2;
    }
    void favourites() {
        QFETCH(QList<int>, counts);
        QFETCH(int, nodes);
        QFETCH(int, colour);
        QFETCH(int, page);
        core::AppState state;
        for (int i = 0; i < counts.size(); ++i) {
            // The list starts at 0 and the entries at 1, so counts[0] goes to entry 1.
            state.ColourCounts[std::size_t(i) + 1].count = counts[i];
            state.PageCounts[std::size_t(i) + 1].count = counts[i];
        }
        QCOMPARE(stats::favouriteColourEntry(state), colour);
        QCOMPARE(stats::favouritePageEntry(state, nodes), page);
    }
};
RASKRASKA_TEST(TestCounters)
#include "test_counters.moc"
