// The stamp sets show what their words say: the set that says "сердечко" prints hearts.
#include "test_registry.h"

#include "panel/picture_lists.h"
#include "sound/spoken_words.h"

#include <QTest>

namespace {

// A heart's outline: below its two lobes every row is one run of opaque pixels, and the rows
// narrow to a tip at the bottom. A butterfly's lower wings are two runs apart.
QString heartProblem(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int top = -1, bottom = -1, widest = 0;
    std::vector<int> runs(size_t(image.height()), 0), widths(size_t(image.height()), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int first = -1, last = -1;
        bool inside = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool opaque = qAlpha(line[x]) > 128;
            if (opaque && !inside)
                ++runs[size_t(y)];
            if (opaque)
                last = x, first = first < 0 ? x : first;
            inside = opaque;
        }
        if (first < 0)
            continue;
        top = top < 0 ? y : top;
        bottom = y;
        widths[size_t(y)] = last - first + 1;
        widest = std::max(widest, widths[size_t(y)]);
    }
    if (top < 0)
        return QStringLiteral("empty");
    for (int y = top + (bottom - top) / 3; y <= bottom; ++y)
        if (runs[size_t(y)] != 1)
            return QStringLiteral("row %1 is %2 pieces").arg(y).arg(runs[size_t(y)]);
    if (widths[size_t(bottom)] * 8 > widest)
        return QStringLiteral("no tip: the lowest row is %1 of %2 wide")
            .arg(widths[size_t(bottom)])
            .arg(widest);
    return {};
}

} // namespace

class TestStampSets : public QObject {
    Q_OBJECT
private slots:
    void theHeartWordShowsHearts() {
        int heartSets = 0;
        for (int set = 1; set <= panel::StampSetCount; ++set) {
            const auto word = sound::stampSetWord(set);
            if (!word || word->rus != QLatin1String("serdce"))
                continue;
            ++heartSets;
            QCOMPARE(word->eng, QStringLiteral("en_hard"));
            QVERIFY(panel::stampCount(set) > 0);
            for (int i = 0; i < panel::stampCount(set); ++i) {
                const QString problem = heartProblem(panel::stampPicture(set, i));
                QVERIFY2(
                    problem.isEmpty(),
                    qPrintable(
                        QStringLiteral("set %1, picture %2: %3").arg(set).arg(i + 1).arg(problem)));
            }
        }
        QCOMPARE(heartSets, 1);
    }
};

RASKRASKA_TEST(TestStampSets)
#include "test_stamp_sets.moc"
