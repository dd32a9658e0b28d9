#include "art.h"
#include "canvas/brush_tool.h"
#include "canvas/eraser_tool.h"
#include "canvas/fill_tool.h"
#include "canvas/magnifier.h"
#include "canvas/page.h"
#include "canvas/shape_tool.h"
#include "canvas/spray_tool.h"
#include "canvas/stamp_tool.h"
#include "core/error.h"
#include "core/random_source.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using canvas::ToolSettings;

namespace {
ToolSettings fillSettings(const QString& kind, QChar colour) {
    ToolSettings s;
    s.colourKind = kind;
    s.colour = core::fromQRgb(testing::artColour(colour));
    return s;
}
} // namespace

class TestPage : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { core::RandomSource::instance().clearFixedSeed(); }

    void fillAt_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("texture");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("painted");
        // Page: {"#######", "#..#rr#", "#.g#r.#", "#######"}; colour red-ish 'y' (yellow).
        QTest::newRow("ordinary fills the clicked white area")
            << core::colourkind::Ordinary << false << QPoint(1, 1)
            << QStringList{"#######", "#yy#rr#", "#yg#r.#", "#######"} << true;
        QTest::newRow("ordinary fills exactly the clicked colour")
            << core::colourkind::Ordinary << false << QPoint(4, 1)
            << QStringList{"#######", "#..#yy#", "#.g#y.#", "#######"} << true;
        QTest::newRow("ordinary on pure black fills nothing")
            << core::colourkind::Ordinary << false << QPoint(3, 1)
            << QStringList{"#######", "#..#rr#", "#.g#r.#", "#######"} << false;
        QTest::newRow("special paints every colour up to the outline")
            << core::colourkind::Special << false << QPoint(5, 2)
            << QStringList{"#######", "#..#yy#", "#.g#yy#", "#######"} << true;
        QTest::newRow("special on black fills nothing")
            << core::colourkind::Special << false << QPoint(0, 0)
            << QStringList{"#######", "#..#rr#", "#.g#r.#", "#######"} << false;
        // Pattern "rb" over "gy", tiled from the page's corner, not from the pressed point.
        QTest::newRow("a texture forces the special kind, aligned to the page origin")
            << core::colourkind::Ordinary << true << QPoint(1, 1)
            << QStringList{"#######", "#yg#rr#", "#br#r.#", "#######"} << true;
        QTest::newRow("outside the page nothing")
            << core::colourkind::Special << false << QPoint(7, 1)
            << QStringList{"#######", "#..#rr#", "#.g#r.#", "#######"} << false;
    }
    void fillAt() {
        QFETCH(QString, kind);
        QFETCH(bool, texture);
        QFETCH(QPoint, at);
        QFETCH(QStringList, expected);
        QFETCH(bool, painted);
        ToolSettings settings = fillSettings(kind, 'y');
        if (texture) {
            settings.texture = 3;
            settings.texturePicture = testing::fromArt({"rb", "gy"});
        }
        canvas::Page page;
        page.setPageBitmap(testing::fromArt({"#######", "#..#rr#", "#.g#r.#", "#######"}));
        const canvas::ToolOutcome outcome = canvas::FillTool::FillAt(page, at, settings);
        QCOMPARE(!outcome.changed.isEmpty(), painted);
        QCOMPARE(testing::toArt(page.PageBitmap(), "#.rgby"), expected);
        // A texture makes the kind special, for the caller to keep; nothing else changes it.
        QCOMPARE(outcome.colourKind.has_value(), texture);
        if (texture)
            QCOMPARE(*outcome.colourKind, core::colourkind::Special);
        QVERIFY(!outcome.colour); // not multicolour: the colour stays
    }

    // Multicolour: each fill takes a new colour 0..64999, so its blue part is 0, and paints it.
    void multicolourFillsHaveNoBlue() {
        ToolSettings settings = fillSettings(core::colourkind::Special, 'y');
        settings.multicolour = true;
        core::RandomSource::instance().setFixedSeed(11);
        canvas::Page page;
        page.setPageBitmap(testing::fromArt({"###", "#.#", "###"}));
        QSet<core::TColor> seen;
        for (int i = 0; i < 200; ++i) {
            const canvas::ToolOutcome outcome = canvas::FillTool::FillAt(page, {1, 1}, settings);
            QVERIFY(outcome.colour && *outcome.colour < 65000);
            QCOMPARE(*outcome.colour & 0xFF0000, 0u);
            QCOMPARE(page.PageBitmap().pixel(1, 1), core::toQRgb(*outcome.colour));
            seen.insert(*outcome.colour);
        }
        QVERIFY(seen.size() > 150);
    }

    // With the angle drawn as 0 the stamp lands unturned: top-left at (x-20, y-70), and pixels of
    // the colour at (1, 1) (not the corner's) are left out.
    void stampCornerAndTransparentPixel() {
        auto& random = core::RandomSource::instance();
        int seed = 0;
        for (;; ++seed) {
            random.setFixedSeed(quint64(seed));
            if (random.below(360) == 0)
                break;
        }
        random.setFixedSeed(quint64(seed));
        canvas::Page page;
        QImage blank(6, 5, QImage::Format_RGB32);
        blank.fill(Qt::white);
        page.setPageBitmap(blank);
        const QImage stamp = testing::fromArt({"rgy", "yyy", "gyg"});
        QCOMPARE(canvas::StampTool::PlaceStamp(page, {21, 72}, &stamp), QRect(1, 2, 3, 3));
        QCOMPARE(testing::toArt(page.PageBitmap(), ".rgy"),
                 (QStringList{"......", "......", ".rg...", "......", ".g.g.."}));
    }

    // A release records a state only when something painted since the state on show; Random and
    // Clear start the history with the page as loaded.
    void historyRecordsOnlyChanges() {
        const ToolSettings settings = fillSettings(core::colourkind::Ordinary, 'y');
        canvas::Page page;
        const QSize area(3, 3);
        const QImage loaded = testing::fromArt({"###", "#.#", "###"});
        page.setPageBitmap(loaded);
        page.ResetHistory();
        QCOMPARE(page.history().slotImage(page.history().position()), loaded);
        QVERIFY(!page.RecordStep(area)); // a release that changed nothing
        canvas::FillTool::FillAt(page, {0, 0}, settings);
        QVERIFY(!page.RecordStep(area)); // a fill on an outline paints nothing
        canvas::FillTool::FillAt(page, {1, 1}, settings);
        QVERIFY(page.RecordStep(area));
        QVERIFY(page.StepBack());
        QCOMPARE(page.PageBitmap(), loaded);
        QVERIFY(!page.RecordStep(area)); // showing a state is no change: "Вперед" stays
        QCOMPARE(page.history().statesAhead(), 1);
        page.RotatePage();
        QVERIFY(page.RecordStep(area)); // a turn is kept by the next release
        QCOMPARE(page.history().statesAhead(), 0);
    }

    // "Очистить" is a step: the colouring stays one "Назад" away. Clears in a row (a double
    // click) share one state, so one "Назад" is enough and the 21 states keep more work.
    void clearIsAStep() {
        const ToolSettings settings = fillSettings(core::colourkind::Special, 'y');
        const QSize area(5, 3);
        const QImage clean = testing::fromArt({"#####", "#.#.#", "#####"});
        QImage white(area, QImage::Format_RGB32);
        white.fill(Qt::white);
        canvas::Page page;
        page.LoadPage(clean);
        page.ResetHistory();
        canvas::FillTool::FillAt(page, {1, 1}, settings);
        QVERIFY(page.RecordStep(area));
        const QImage before = page.PageBitmap();          // one area coloured
        canvas::FillTool::FillAt(page, {3, 1}, settings); // coloured, not yet released
        const QImage coloured = page.PageBitmap();
        const auto& history = page.history();
        const int back = history.statesBack();

        page.ClearPage(clean, area);
        QCOMPARE(page.PageBitmap(), clean);
        QCOMPARE(history.statesBack(), back + 2); // the colouring the release had not kept, and
                                                  // the clean page
        QVERIFY(page.StepBack());
        QCOMPARE(page.PageBitmap(), coloured);
        QVERIFY(page.StepForward());
        QCOMPARE(page.PageBitmap(), clean);

        QVERIFY(page.StepBack());
        page.ClearPage(clean, area); // the double click: the page, then the white sheet
        page.ClearPage(white, area);
        QCOMPARE(page.PageBitmap(), white);
        QCOMPARE(history.statesBack(), back + 2);
        QCOMPARE(history.statesAhead(), 0);
        QVERIFY(page.StepBack());
        QCOMPARE(page.PageBitmap(), coloured);
        QVERIFY(page.StepForward());
        QCOMPARE(page.PageBitmap(), white);
        QVERIFY(!page.StepForward());
        QVERIFY(page.StepBack() && page.StepBack()); // and on, back through the colouring
        QCOMPARE(page.PageBitmap(), before);

        // A turn between two Clears is work of its own: each Clear is then a state.
        QVERIFY(page.StepForward() && page.StepForward());
        page.ClearPage(clean, area);
        page.RotatePage();
        const QImage turned = page.PageBitmap();
        page.ClearPage(white, area);
        QVERIFY(page.StepBack());
        QCOMPARE(page.PageBitmap(), turned);

        // A Clear of a page that is clean already costs nothing.
        page.ClearPage(clean, area);
        const int settled = history.statesBack();
        canvas::Page fresh;
        fresh.LoadPage(clean);
        fresh.ResetHistory();
        fresh.ClearPage(clean, area);
        QCOMPARE(fresh.history().statesBack(), 0);
        QVERIFY(settled > 0);
    }

    // A record after strokes reads only the tiles under what was painted since the state on
    // show; every state must still hold the page exactly. p: paint a rectangle, R: record,
    // t: turn, n: put a new picture in place, b / f: back / forward.
    void recordsThePaintedTilesExactly_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("strokes") << "p R p p R p R";
        QTest::newRow("a turn between strokes") << "p R t p R p R";
        QTest::newRow("strokes after back and forward") << "p R p R b p R b f p R";
        QTest::newRow("a picture put in place") << "p R n p R";
    }
    void recordsThePaintedTilesExactly() {
        QFETCH(QString, script);
        QRandomGenerator random(7);
        const QSize size(150, 100); // tiles cut by both edges
        auto noise = [&] {
            QImage image(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y) {
                auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
                for (int x = 0; x < size.width(); ++x)
                    row[x] = 0xFF000000u | random.bounded(0x1000000);
            }
            return image;
        };
        canvas::Page page;
        page.setPageBitmap(noise());
        page.ResetHistory();
        std::vector<QImage> states{page.PageBitmap()};
        size_t at = 0;
        for (const QString& step : script.split(' ')) {
            if (step == "p") {
                const QRect r(random.bounded(140), random.bounded(90), 1 + random.bounded(40),
                              1 + random.bounded(30));
                const quint32 colour = 0xFF000000u | random.bounded(0x1000000);
                page.paint([&](QImage& bitmap) {
                    const QRect painted = r & bitmap.rect();
                    for (int y = painted.top(); y <= painted.bottom(); ++y) {
                        auto* row = reinterpret_cast<quint32*>(bitmap.scanLine(y));
                        std::fill(row + painted.left(), row + painted.right() + 1, colour);
                    }
                    return painted;
                });
            } else if (step == "t") {
                page.RotatePage();
            } else if (step == "n") {
                page.setPageBitmap(noise());
            } else if (step == "R") {
                QVERIFY(page.RecordStep(size));
                states.resize(++at);
                states.push_back(page.PageBitmap());
                QVERIFY(page.history().slotImage(page.history().position()) == states[at]);
            } else {
                QVERIFY(step == "b" ? page.StepBack() : page.StepForward());
                at = step == "b" ? at - 1 : at + 1;
                QVERIFY(page.PageBitmap() == states[at]);
            }
        }
        while (page.StepBack())
            QVERIFY(page.PageBitmap() == states[--at]);
        QCOMPARE(at, size_t(0));
    }

    void emptyStampDrawsNothing() {
        canvas::Page page;
        page.setPageBitmap(testing::fromArt({"..", ".."}));
        const QImage none;
        QVERIFY(canvas::StampTool::PlaceStamp(page, {30, 80}, &none).isEmpty());
        QVERIFY(canvas::StampTool::PlaceStamp(page, {30, 80}, nullptr).isEmpty());
        QCOMPARE(page.PageBitmap(), testing::fromArt({"..", ".."}));
    }

    // Which buttons run a tool's press step (the right button also toggles the magnifier,
    // whatever the tool: that is the window's step).
    void pressDispatch_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("pageChosen");
        QTest::addColumn<QString>("buttons"); // of L, M, R: those that run the press
        QTest::newRow("fill") << "fill" << true << "LM";
        QTest::newRow("fill without a page") << "fill" << false << "";
        QTest::newRow("brush") << "brush" << true << "LM";
        QTest::newRow("spray") << "spray" << true << "LM";
        QTest::newRow("stamp") << "stamp" << true << "LM";
        QTest::newRow("eraser: the right button erases too, the middle one not")
            << "eraser" << true << "LR";
        QTest::newRow("shapes: any button") << "shapes" << true << "LMR";
    }
    void pressDispatch() {
        QFETCH(QString, tool);
        QFETCH(bool, pageChosen);
        std::unique_ptr<canvas::Tool> t;
        if (tool == "fill")
            t = std::make_unique<canvas::FillTool>();
        else if (tool == "brush")
            t = std::make_unique<canvas::BrushTool>();
        else if (tool == "spray")
            t = std::make_unique<canvas::SprayTool>();
        else if (tool == "stamp")
            t = std::make_unique<canvas::StampTool>();
        else if (tool == "eraser")
            t = std::make_unique<canvas::EraserTool>();
        else
            t = std::make_unique<canvas::ShapeTool>();
        ToolSettings settings;
        settings.pageChosen = pageChosen;
        QString got;
        const std::pair<Qt::MouseButton, char> buttons[] = {
            {Qt::LeftButton, 'L'}, {Qt::MiddleButton, 'M'}, {Qt::RightButton, 'R'}};
        for (const auto& [button, letter] : buttons)
            if (t->takesPress(button, settings))
                got += QChar(letter);
        QTEST(got, "buttons");
    }

    void magnifier() {
        QCOMPARE(canvas::Magnifier::lensTopLeft(300, 200), QPoint(212, 200));
        const QRect square = canvas::Magnifier::sourceRect(300, 200);
        QCOMPARE(square.topLeft(), QPoint(251, 151));
        QCOMPARE(square.bottomRight() + QPoint(1, 1), QPoint(350, 250));

        // Every page pixel names its own coordinates.
        QImage page(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                reinterpret_cast<quint32*>(page.scanLine(y))[x] = 0xFF000000u | (x << 12) | y;
        const auto at = [](const QImage& lens, int i, int j) {
            return lens.pixel(i, j) & 0xFFFFFF;
        };
        const QImage lens = canvas::Magnifier::UpdateMagnifier(page, 300, 200);
        QCOMPARE(lens.size(), QSize(200, 200));
        QCOMPARE(at(lens, 1, 1), quint32((251 << 12) | 151));     // the square's corner
        QCOMPARE(at(lens, 100, 100), quint32((300 << 12) | 200)); // the pointer near the centre
        QCOMPARE(at(lens, 198, 198), quint32((349 << 12) | 249)); // the square's last pixel
        for (int k = 0; k < 200; ++k) {
            QCOMPARE(at(lens, k, 0), 0u);
            QCOMPARE(at(lens, 199, k), 0u);
            QCOMPARE(at(lens, k, 199), 0u);
            QCOMPARE(at(lens, 0, k), 0u);
        }
        // Off the page the lens shows white.
        const QImage corner = canvas::Magnifier::UpdateMagnifier(page, 10, 10);
        QCOMPARE(at(corner, 20, 20), 0xFFFFFFu);
        QCOMPARE(at(corner, 100, 100), quint32((10 << 12) | 10));
    }

    // A picture that does not decode throws before anything changes: page, history, position.
    void undecodableFileChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("damaged png") << "bad.png" << QByteArray("\x89PNG\r\n\x1a\nnot really", 18);
        QTest::newRow("text as jpeg") << "notes.JPG" << QByteArray("hello");
        QTest::newRow("unsupported extension") << "picture.gif" << QByteArray("GIF89a");
    }
    void undecodableFileChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        canvas::Page page;
        page.LoadKartinka(QString(), QSize(40, 30));
        QImage painted = page.PageBitmap();
        painted.setPixel(5, 5, qRgb(255, 0, 0));
        page.setPageBitmap(painted);
        QVERIFY(page.RecordStep(QSize(40, 30)));
        const QImage before = page.PageBitmap();
        const QImage slot = page.history().slotImage(1);
        try {
            page.LoadKartinka(file.fileName(), QSize(60, 50));
            QFAIL("no error");
        } catch (const core::Error& e) {
            QVERIFY(e.text().contains(name));
        }
        QCOMPARE(page.PageBitmap(), before);
        QCOMPARE(page.history().position(), 1);
        QCOMPARE(page.history().slotImage(1), slot);
        QCOMPARE(page.history().slotImage(0).size(), QSize(40, 30));
    }
};
RASKRASKA_TEST(TestPage)
#include "test_page.moc"
