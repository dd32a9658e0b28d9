#include "checks.h"

#include <algorithm>
#include <cstdlib>

namespace artgen {

namespace {

QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The summed colour difference between two columns (or rows) of the picture.
qint64 columnDifference(const QImage& image, int x1, int x2) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        sum += std::abs(qRed(line[x1]) - qRed(line[x2])) +
               std::abs(qGreen(line[x1]) - qGreen(line[x2])) +
               std::abs(qBlue(line[x1]) - qBlue(line[x2]));
    }
    return sum;
}

int channelStep(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The rows where the picture jumps between columns x and x + 1 (wrapping round) far more than
// between the columns either side: the hard, unsoftened step a motif leaves where it is cut
// off. A drawn, antialiased edge passes through in-between pixels and seldom counts.
int hardSteps(const QImage& image, int x) {
    // For x = 149 in a picture 150 wide the four columns are 148, 149, 0 and 1, so the same code
    // measures the wrap-round seam. Adding w keeps x = 0 from giving a negative index.
    const int w = image.width();
    const int a = (x - 1 + w) % w, b = x, c = (x + 1) % w, d = (x + 2) % w;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int step = channelStep(line[b], line[c]);
        // A step of 90 beside steps of at most 20 counts, since 90 is over both 60 and 3 * 20;
        // beside a step of 30 it does not, since 90 is not over 3 * 30. The floor of 60 keeps
        // faint steps in flat areas from counting.
        count += step > 60 &&
                 step > 3 * std::max(channelStep(line[a], line[b]), channelStep(line[c], line[d]));
    }
    return count;
}

// True when the step from the last column back to the first looks like the steps inside the
// picture: no bigger in all than the biggest inner one, and no harder.
bool seamless(const QImage& image) {
    const int w = image.width();
    qint64 inside = 0;
    int hardInside = 0;
    // Stops before the last column, so the seam itself does not raise the limits it is measured
    // against.
    for (int x = 0; x + 1 < w; ++x) {
        inside = std::max(inside, columnDifference(image, x, x + 1));
        hardInside = std::max(hardInside, hardSteps(image, x));
    }
    // Up to two hard rows are tolerated at the seam even when the inside has none.
    return columnDifference(image, w - 1, 0) <= inside &&
           hardSteps(image, w - 1) <= std::max(hardInside, 2);
}

bool allAlpha(const QImage& image, QRect area, int alpha) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(line[x]) != alpha)
                return false;
    }
    return true;
}

// Starts from a null rectangle, which a union ignores, and so stays 0 x 0 for a fully transparent
// picture.
QRect opaqueBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 0)
                bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

} // namespace

QString textureFile(int number) {
    return QStringLiteral("textures/tex%1.png").arg(number, 2, 10, QChar('0'));
}

QString stampFile(int set, int number) {
    return QStringLiteral("stamps/set%1/%2.png").arg(set).arg(number, 2, 10, QChar('0'));
}

QString thumbFile(int set) {
    return QStringLiteral("stamps/thumbs/set%1.png").arg(set);
}

QStringList textureProblems(const QImage& image) {
    if (image.size() != QSize(150, 150))
        return {QStringLiteral("not 150 x 150")};
    const QImage pixels = argb(image);
    QStringList problems;
    if (!allAlpha(pixels, pixels.rect(), 255))
        problems << QStringLiteral("not opaque");
    if (!seamless(pixels))
        problems << QStringLiteral("a seam between the right and the left edge");
    if (!seamless(pixels.transformed(QTransform(0, 1, 1, 0, 0, 0))))
        problems << QStringLiteral("a seam between the bottom and the top edge");
    // Pure white is the page's uncoloured paper: a textured area must never read as uncoloured.
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        if (std::find(line, line + pixels.width(), 0xFFFFFFFFu) != line + pixels.width()) {
            problems << QStringLiteral("pure white (the page's paper) in row %1").arg(y);
            break;
        }
    }
    return problems;
}

QStringList stampProblems(const QImage& image, QSize size) {
    if (image.size() != size)
        return {QStringLiteral("not %1 x %2").arg(size.width()).arg(size.height())};
    const QImage pixels = argb(image);
    QStringList problems;
    // The stamp tool takes the colour of pixel (1, 1) as the transparent one, and turns the
    // picture: a clear frame keeps both right.
    const QRect inner = pixels.rect().adjusted(2, 2, -2, -2);
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // For 116 x 103 the inner part is x 2..113 and y 2..100, so the frame that must be
            // clear is two pixels wide.
            if (!inner.contains(x, y) && qAlpha(line[x]) != 0) {
                problems << QStringLiteral("touches its edge at %1,%2").arg(x).arg(y);
                // Ends the outer loop as well, so only the first bad pixel is reported.
                y = pixels.height();
                break;
            }
        }
    }
    const QRect bounds = opaqueBounds(pixels);
    // One long side is enough to pass: for 116 x 103 the limits are 87 and 77, so a drawing of 90
    // x 30 is accepted. A fully transparent picture has bounds of 0 x 0 and is reported here.
    if (bounds.width() < size.width() * 3 / 4 && bounds.height() < size.height() * 3 / 4)
        problems << QStringLiteral("fills only %1 x %2 of its box")
                        .arg(bounds.width())
                        .arg(bounds.height());
    return problems;
}

QStringList thumbProblems(const QImage& image) {
    if (image.size() != QSize(kThumbSide, kThumbSide))
        return {QStringLiteral("not %1 x %1").arg(kThumbSide)};
    const QImage pixels = argb(image);
    if (!allAlpha(pixels, pixels.rect(), 255))
        return {QStringLiteral("not opaque")};
    return {};
}

QStringList contractProblems(const std::map<QString, QImage>& files) {
    QStringList problems;
    std::map<QString, bool> expected;
    auto check = [&](const QString& file, auto&& rule) {
        expected[file] = true;
        const auto it = files.find(file);
        if (it == files.end()) {
            problems << file + QStringLiteral(": missing");
            return;
        }
        for (const QString& problem : rule(it->second))
            problems << file + QStringLiteral(": ") + problem;
    };
    for (int k = 1; k <= 64; ++k)
        check(textureFile(k), textureProblems);
    for (int set = 1; set <= 8; ++set) {
        const StampSetFormat& format = kStampSets[set - 1];
        for (int k = 1; k <= format.count; ++k)
            check(stampFile(set, k),
                  [&](const QImage& i) { return stampProblems(i, format.size); });
        check(thumbFile(set), thumbProblems);
    }
    // Paths outside these two folders are ignored, so the map may hold other art too.
    for (const auto& [file, image] : files) {
        if ((file.startsWith(QStringLiteral("textures/")) ||
             file.startsWith(QStringLiteral("stamps/"))) &&
            !expected.count(file))
            problems << file + QStringLiteral(": not one of the texture or stamp files");
    }
    return problems;
}

} // namespace artgen
