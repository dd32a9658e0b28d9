/*
 * Checks library::dropSmallParts against a slow flood fill that is simple enough to verify by
 * reading. Seeded random masks go through both, and the results must agree pixel for pixel. The
 * library works in place on rows with spare bytes at their ends, while the flood fill gets a
 * packed copy, so the two buffers are indexed differently.
 */
#include "library/small_parts.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>
#include <deque>
#include <vector>

namespace {

// The plain way: every part found pixel by pixel from a queue, the small ones set to `value`.
void plainDrop(std::vector<uchar>& mask, int w, int h, int connectivity, int minArea, bool nonZero,
               uchar value) {
    std::vector<int> label(mask.size(), -1);
    // Reads the mask as it is now, so nothing may be written to it until every part has been
    // found.
    const auto kind = [&](int i) { return (mask[size_t(i)] != 0) == nonZero; };
    std::vector<std::vector<int>> parts;
    for (int start = 0; start < w * h; ++start) {
        if (label[size_t(start)] >= 0 || !kind(start))
            continue;
        std::vector<int> part{start};
        label[size_t(start)] = int(parts.size());
        // The part is its own queue: neighbours are appended while k walks forward. An index is
        // used because push_back may move the storage and would invalidate iterators.
        for (size_t k = 0; k < part.size(); ++k) {
            const int x = part[k] % w, y = part[k] / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The column must be tested before the index is formed: at x = w - 1 a step
                    // right would otherwise land on the first pixel of the next row.
                    if ((dx == 0 && dy == 0) || (connectivity == 4 && dx && dy) || nx < 0 ||
                        ny < 0 || nx >= w || ny >= h)
                        continue;
                    const int n = ny * w + nx;
                    if (label[size_t(n)] < 0 && kind(n)) {
                        label[size_t(n)] = int(parts.size());
                        part.push_back(n);
                    }
                }
        }
        parts.push_back(std::move(part));
    }
    // The limit is exclusive: with minArea 5 a part of 4 pixels goes and one of 5 stays.
    for (const auto& part : parts)
        if (int(part.size()) < minArea)
            for (const int i : part)
                mask[size_t(i)] = value;
}

} // namespace

class TestSmallParts : public QObject {
    Q_OBJECT
private slots:
    // Random masks of specks and lines, wider than the 64 pixels read at a time and not a
    // multiple of them, with parts that touch only at a corner: exactly the plain way's result,
    // for both kinds of part and both connections.
    void matchesThePlainWay_data() {
        QTest::addColumn<int>("density"); // % of non-zero pixels
        QTest::addColumn<QSize>("size");
        // Widths 1 and 63 never fill a group of 64, while 200 and 130 leave 8 and 2 pixels after
        // the last full one.
        for (const int density : {3, 30, 55, 90})
            for (const QSize size : {QSize(1, 40), QSize(63, 17), QSize(200, 61), QSize(130, 3)})
                QTest::addRow("%d%% %dx%d", density, size.width(), size.height())
                    << density << size;
    }
    void matchesThePlainWay() {
        QFETCH(int, density);
        QFETCH(QSize, size);
        const int w = size.width(), h = size.height();
        const qsizetype stride = w + 5; // the rows' ends are not looked at
        // A fixed seed for each row makes a failure repeatable; as the widths are below 1000, no
        // two combinations of density and width share one.
        QRandomGenerator random(quint32(density * 1000 + w));
        // The filler 77 is non-zero, so a row end wrongly read as pixels would join or enlarge the
        // non-zero parts and change the result.
        std::vector<uchar> page(size_t(stride * h), 77);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                page[size_t(y * stride + x)] = int(random.bounded(100)) < density ? 255 : 0;
        for (const int connectivity : {4, 8})
            for (const bool nonZero : {true, false})
                for (const int minArea : {2, 5, 40}) {
                    // Both start afresh from the untouched page, since each call edits its mask in
                    // place.
                    std::vector<uchar> ours = page, plain(size_t(w * h));
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            plain[size_t(y * w + x)] = page[size_t(y * stride + x)];
                    // A dropped part takes the opposite kind's value and so merges with what
                    // surrounds it.
                    const uchar value = nonZero ? 0 : 255;
                    library::dropSmallParts(ours.data(), w, h, stride, connectivity, minArea,
                                            nonZero, value);
                    plainDrop(plain, w, h, connectivity, minArea, nonZero, value);
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x)
                            QVERIFY2(ours[size_t(y * stride + x)] == plain[size_t(y * w + x)],
                                     qPrintable(QString("%1-connected, %2, parts under %3: "
                                                        "pixel (%4, %5)")
                                                    .arg(connectivity)
                                                    .arg(nonZero ? "non-zero" : "zero")
                                                    .arg(minArea)
                                                    .arg(x)
                                                    .arg(y)));
                        // The first byte past the row must keep its filler, which catches a write
                        // that runs one pixel too far.
                        QCOMPARE(ours[size_t(y * stride + w)], uchar(77));
                    }
                }
    }
};

RASKRASKA_TEST(TestSmallParts)
#include "test_small_parts.moc"
