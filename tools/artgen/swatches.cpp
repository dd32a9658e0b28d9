#include "swatches.h"

#include "raster.h"
#include "style.h"

#include <QtMath>

#include <optional>

namespace artgen {

namespace {

const QSize kSize(103, 116);
const QColor kPaper(255, 255, 255);
const QPointF kCentre(51, 60);
// Inside the blot, clear of the shine and the face: must show the swatch colour exactly.
const QPoint kFillProbe(51, 88);

struct Swatch {
    const char* stem;
    QColor colour;
};

// White paint is one step off white: pure white is the picture's transparent colour.
const Swatch kSwatches[] = {
    {"RED", QColor(255, 0, 0)},      {"YELLOW", QColor(255, 255, 0)},
    {"ORANGE", QColor(255, 128, 0)}, {"GREEN", QColor(0, 128, 0)},
    {"BLUE", QColor(0, 0, 255)},     {"SKY", QColor(0, 255, 255)},
    {"BLACK", QColor(26, 26, 26)},   {"WHITE", QColor(254, 254, 254)},
};

const QColor kRainbow[] = {{255, 40, 40}, {255, 140, 0}, {255, 230, 0}, {40, 190, 60},
                           {0, 200, 255}, {40, 80, 255}, {170, 60, 230}};

// A round splash with bumps around its edge and two loose drops.
QPainterPath blotPath() {
    QPainterPath blot;
    blot.addEllipse(kCentre, 34, 36);
    const qreal bumps[] = {11, 8, 13, 9, 12, 8, 10, 12};
    for (int i = 0; i < 8; ++i) {
        const qreal angle = qDegreesToRadians(20.0 + i * 45.0);
        const qreal r = bumps[i];
        QPainterPath bump;
        bump.addEllipse(QPointF(kCentre.x() + (38 - r * 0.3) * qCos(angle),
                                kCentre.y() + (40 - r * 0.3) * qSin(angle)),
                        r, r);
        blot = blot.united(bump);
    }
    QPainterPath drip;
    drip.addEllipse(QPointF(kCentre.x() - 18, 108), 5, 5);
    blot = blot.united(drip);
    QPainterPath neck;
    neck.addRoundedRect(QRectF(kCentre.x() - 21, 88, 6, 18), 3, 3);
    blot = blot.united(neck);
    blot.addEllipse(QPointF(12, 16), 5, 5);
    blot.addEllipse(QPointF(92, 102), 4, 4);
    return blot.simplified();
}

QImage paperImage() {
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(kPaper);
    return image;
}

void checkSwatch(const QImage& image, const QString& file, std::optional<QRgb> fill) {
    require(image.size() == kSize, file + ": wrong size");
    const QPoint lowerLeft(0, kSize.height() - 1);
    require(image.pixel(lowerLeft) == kPaper.rgb(), file + ": lower-left pixel not white");
    if (fill)
        require(image.pixel(kFillProbe) == *fill, file + ": main fill not the swatch colour");
    // Every pure white pixel must belong to the paper around the blot, or it would show
    // through as a hole.
    const Region paper(image, lowerLeft);
    require(countColour(image, kPaper.rgb()) == paper.size(), file + ": white hole in the blot");
}

QImage drawBlot(const QBrush& fill, const QColor& base, bool face) {
    QImage image = paperImage();
    QPainter p(&image);
    beginPretty(p);
    const QPainterPath blot = blotPath();
    fillOutlined(p, blot, fill, 3.5);
    // A shadowed rim along the lower right gives the paint some body (and shows the white
    // blot as paint, not as a hole).
    const bool white = base.lightness() > 240;
    QColor shadow = kInk;
    shadow.setAlpha(56);
    p.setPen(Qt::NoPen);
    p.setBrush(white ? QColor(212, 220, 240) : shadow);
    p.drawPath(blot.subtracted(blot.translated(-5, -6)));
    strokeOutline(p, blot, 3.5);
    drawShine(p, QRectF(kCentre.x() - 34, kCentre.y() - 36, 68, 72), base);
    if (face) {
        // A dark smile vanishes on dark paint.
        const QColor line = qGray(base.rgb()) < 60 ? QColor(246, 246, 240) : kInk;
        drawFace(p, kCentre + QPointF(0, 4), 25, line);
    }
    return image;
}

} // namespace

Pictures makeSwatches() {
    Pictures out;
    for (const Swatch& swatch : kSwatches) {
        for (bool face : {false, true}) {
            const QString file =
                QStringLiteral("%1%2.png").arg(QLatin1String(swatch.stem)).arg(face ? 2 : 1);
            QImage image = drawBlot(swatch.colour, swatch.colour, face);
            checkSwatch(image, file, swatch.colour.rgb());
            out.push_back({file, image, {}});
        }
    }

    // The rainbow blot: diagonal stripes of the rainbow clipped to the blot.
    QImage stripes = paperImage();
    stripes.fill(kRainbow[0]); // no paper may show between the stripes
    {
        QPainter p(&stripes);
        p.setRenderHint(QPainter::Antialiasing, true);
        const qreal band = 16;
        p.rotate(-30);
        for (int i = 0; i < 20; ++i)
            p.fillRect(QRectF(-200, -100 + i * band, 500, band), kRainbow[i % 7]);
    }
    QBrush rainbow(stripes);
    QImage multi = drawBlot(rainbow, QColor(255, 200, 120), false);
    checkSwatch(multi, "MULTI.png", std::nullopt);
    out.push_back({"MULTI.png", multi, {}});
    return out;
}

} // namespace artgen
