#include "panel/tool_cursor.h"

#include <QColor>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>

namespace panel {

namespace {

QImage loadArt(const QString& name) {
    return QImage(QStringLiteral(":/art/%1.png").arg(name)).convertToFormat(QImage::Format_RGB32);
}

// How far the rim around a key area reaches: the ends of an antialiased ellipse blend over
// four or five pixels.
constexpr int RimSteps = 6;

// The part of the key in a pixel of the rim: its place on the line from the ink to the key, or
// 0 when it lies off that line (another colour of the picture).
float keyShare(QRgb pixel, QRgb key, QRgb ink) {
    const std::array<float, 3> d{float(qRed(key) - qRed(ink)), float(qGreen(key) - qGreen(ink)),
                                 float(qBlue(key) - qBlue(ink))};
    const std::array<float, 3> v{float(qRed(pixel) - qRed(ink)), float(qGreen(pixel) - qGreen(ink)),
                                 float(qBlue(pixel) - qBlue(ink))};
    const float t =
        (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int c = 0; c < 3; ++c)
        if (std::abs(v[size_t(c)] - t * d[size_t(c)]) > 12)
            return 0;
    return std::clamp(t, 0.0f, 1.0f);
}

// A remainder that never goes negative: the rim reaches past its area's corner.
int wrapped(int value, int period) {
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// The paint of a pixel of key area `box` or of its rim, which lies around the box: the rainbow
// runs corner to corner across each area, red to violet, and keeps its end colours on the rim;
// the texture's tile starts at each area's corner and repeats outward both ways.
QRgb paintAt(const CursorPaint& paint, const QImage& tile, const QRect& box, int x, int y) {
    if (!tile.isNull())
        return reinterpret_cast<const QRgb*>(tile.constScanLine(
            wrapped(y - box.top(), tile.height())))[wrapped(x - box.left(), tile.width())];
    if (paint.rainbow) {
        const double along =
            double(x - box.left() + y - box.top()) / std::max(1, box.width() + box.height() - 2);
        return QColor::fromHsv(int(std::clamp(along, 0.0, 1.0) * 300), 255, 255).rgb();
    }
    return core::toQRgb(paint.colour);
}

// The key areas of a picture, 4-connected from each seed, and their rims: for every pixel the
// area it belongs to (-1: none) and how much of the key it holds (1 inside, fading on the rim).
struct KeyAreas {
    int w;
    std::vector<float> share;
    std::vector<int> areaOf;
    std::vector<QRect> boxes; // each area's bounding box, its rim left out

    KeyAreas(QSize size)
        : w(size.width())
        , share(size_t(size.width()) * size_t(size.height()), 0)
        , areaOf(share.size(), -1) {}
    size_t index(QPoint p) const { return size_t(p.y()) * size_t(w) + size_t(p.x()); }
};

constexpr QPoint Steps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// A pixel of an RGB32 picture, read through its scan line.
QRgb pixelAt(const QImage& picture, QPoint p) {
    return reinterpret_cast<const QRgb*>(picture.constScanLine(p.y()))[p.x()];
}

bool isKey(const QImage& picture, QPoint p, QRgb key) {
    return (pixelAt(picture, p) | 0xFF000000u) == key;
}

// The area of the key colour around seed, as a new area; its pixels join front.
void fillArea(const QImage& picture, QRgb key, QPoint seed, KeyAreas& areas,
              std::vector<QPoint>& front) {
    const int area = int(areas.boxes.size());
    areas.boxes.push_back({});
    std::vector<QPoint> todo{seed};
    areas.areaOf[areas.index(seed)] = area;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        areas.share[areas.index(p)] = 1;
        areas.boxes.back() |= QRect(p, QSize(1, 1));
        front.push_back(p);
        for (const QPoint& s : Steps) {
            const QPoint q = p + s;
            if (picture.valid(q) && areas.areaOf[areas.index(q)] < 0 && isKey(picture, q, key)) {
                areas.areaOf[areas.index(q)] = area;
                todo.push_back(q);
            }
        }
    }
}

// The rims step by step outward from the areas' pixels in front.
void growRims(const QImage& picture, QRgb key, QRgb ink, KeyAreas& areas,
              std::vector<QPoint> front) {
    std::vector<QPoint> next;
    for (int step = 0; step < RimSteps && !front.empty(); ++step) {
        next.clear();
        for (const QPoint& p : front)
            for (const QPoint& s : Steps) {
                const QPoint q = p + s;
                if (!picture.valid(q) || areas.areaOf[areas.index(q)] >= 0)
                    continue;
                // The rim fades outward: a pixel holds less of the key than the one inside it.
                const float t = keyShare(pixelAt(picture, q), key, ink);
                if (t > 0.03f && t <= areas.share[areas.index(p)] + 0.05f) {
                    areas.share[areas.index(q)] = t;
                    areas.areaOf[areas.index(q)] = areas.areaOf[areas.index(p)];
                    next.push_back(q);
                }
            }
        front.swap(next);
    }
}

} // namespace

QImage tintedPicture(const CursorArt& art, const CursorPaint& paint) {
    QImage picture = loadArt(art.picture);
    if (!art.key || picture.isNull())
        return picture;
    const int w = picture.width(), h = picture.height();
    const QRgb key = *art.key | 0xFF000000u;
    KeyAreas areas(picture.size());
    std::vector<QPoint> front;
    for (const QPoint& seed : art.seeds)
        if (picture.valid(seed) && areas.areaOf[areas.index(seed)] < 0 && isKey(picture, seed, key))
            fillArea(picture, key, seed, areas, front);
    growRims(picture, key, art.ink, areas, std::move(front));

    const QImage tile = paint.texture.isNull()
                            ? QImage()
                            : paint.texture
                                  .scaled(CursorTextureTile, CursorTextureTile,
                                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            if (areas.areaOf[i] < 0)
                continue;
            const QRgb c = paintAt(paint, tile, areas.boxes[size_t(areas.areaOf[i])], x, y);
            const float t = areas.share[i];
            auto mix = [t](int ink, int colour) {
                return int(std::lround(ink + t * (colour - ink)));
            };
            line[x] = qRgb(mix(qRed(art.ink), qRed(c)), mix(qGreen(art.ink), qGreen(c)),
                           mix(qBlue(art.ink), qBlue(c)));
        }
    }
    return picture;
}

QCursor buildCursor(const CursorArt& art, const CursorPaint& paint, qreal pixelRatio) {
    const QImage picture = tintedPicture(art, paint);
    const QImage mask = loadArt(art.mask);
    if (picture.isNull() || mask.size() != picture.size())
        return QCursor(Qt::ArrowCursor);
    QImage cursor(picture.size(), QImage::Format_ARGB32);
    for (int y = 0; y < cursor.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* holes = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(cursor.scanLine(y));
        for (int x = 0; x < cursor.width(); ++x)
            to[x] = (holes[x] & 0xFFFFFFu) == 0xFFFFFFu ? 0u : (from[x] | 0xFF000000u);
    }
    // Given in the screen's own pixels, hotspot included: the X11 backend neither enlarges a
    // cursor nor scales the hotspot of one marked with a pixel ratio.
    if (pixelRatio == 1.0)
        return QCursor(QPixmap::fromImage(cursor), art.hotspot.x(), art.hotspot.y());
    const QImage large = cursor.scaled(int(std::lround(cursor.width() * pixelRatio)),
                                       int(std::lround(cursor.height() * pixelRatio)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QCursor(QPixmap::fromImage(large), int(std::lround(art.hotspot.x() * pixelRatio)),
                   int(std::lround(art.hotspot.y() * pixelRatio)));
}

} // namespace panel
