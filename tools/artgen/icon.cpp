#include "icon.h"

#include <QPainter>
#include <QPainterPath>

namespace artgen {

namespace {

// One drawing in a 256 x 256 box, kept as a table so the PNGs and the SVG cannot drift apart.
struct Shape {
    enum Kind { Page, Band, Circle } kind;
    double x, y, r;   // Page: corner radius r over the whole box less a margin x
    QColor colour;    // fill (Page, Circle) or band colour
    double width = 0; // band width, or the outline width drawn under a circle or page
};

const QColor kInk(43, 43, 52);

const Shape kShapes[] = {
    {Shape::Page, 12, 12, 44, QColor(255, 253, 246), 10},
    // The rainbow: bands touching one another, outermost first.
    {Shape::Band, 128, 178, 92, QColor(240, 56, 72), 18},
    {Shape::Band, 128, 178, 74, QColor(255, 150, 30), 18},
    {Shape::Band, 128, 178, 56, QColor(255, 214, 36), 18},
    {Shape::Band, 128, 178, 38, QColor(64, 196, 80), 18},
    {Shape::Band, 128, 178, 20, QColor(52, 110, 240), 18},
    // Two clouds hide the rainbow's feet; their outlines are drawn first so the circles merge.
    {Shape::Circle, 42, 188, 20, Qt::white, 7},
    {Shape::Circle, 66, 176, 24, Qt::white, 7},
    {Shape::Circle, 88, 192, 17, Qt::white, 7},
    {Shape::Circle, 168, 192, 17, Qt::white, 7},
    {Shape::Circle, 190, 176, 24, Qt::white, 7},
    {Shape::Circle, 214, 188, 20, Qt::white, 7},
};

QPainterPath bandPath(const Shape& s) {
    QPainterPath path;
    path.moveTo(s.x - s.r, s.y);
    path.arcTo(QRectF(s.x - s.r, s.y - s.r, 2 * s.r, 2 * s.r), 180, -180);
    return path;
}

QImage render(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    for (const Shape& s : kShapes) {
        if (s.kind == Shape::Page) {
            p.setPen(QPen(kInk, s.width));
            p.setBrush(s.colour);
            p.drawRoundedRect(QRectF(s.x, s.x, 256 - 2 * s.x, 256 - 2 * s.x), s.r, s.r);
        } else if (s.kind == Shape::Band) {
            p.setPen(QPen(s.colour, s.width, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(bandPath(s));
        }
    }
    // Cloud outlines under all cloud fills, so the circles join into one outline.
    for (const bool fill : {false, true}) {
        for (const Shape& s : kShapes) {
            if (s.kind != Shape::Circle)
                continue;
            p.setPen(Qt::NoPen);
            p.setBrush(fill ? s.colour : kInk);
            const double r = fill ? s.r : s.r + s.width;
            p.drawEllipse(QPointF(s.x, s.y), r, r);
        }
    }
    return image;
}

QByteArray svg() {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                     "viewBox=\"0 0 256 256\">\n";
    const auto colour = [](const QColor& c) { return c.name().toLatin1(); };
    const auto num = [](double v) { return QByteArray::number(v, 'g', 6); };
    for (const Shape& s : kShapes) {
        if (s.kind == Shape::Page) {
            out += "  <rect x=\"" + num(s.x) + "\" y=\"" + num(s.x) + "\" width=\"" +
                   num(256 - 2 * s.x) + "\" height=\"" + num(256 - 2 * s.x) + "\" rx=\"" +
                   num(s.r) + "\" fill=\"" + colour(s.colour) + "\" stroke=\"" + colour(kInk) +
                   "\" stroke-width=\"" + num(s.width) + "\"/>\n";
        } else if (s.kind == Shape::Band) {
            out += "  <path d=\"M " + num(s.x - s.r) + " " + num(s.y) + " A " + num(s.r) + " " +
                   num(s.r) + " 0 0 1 " + num(s.x + s.r) + " " + num(s.y) +
                   "\" fill=\"none\" stroke=\"" + colour(s.colour) + "\" stroke-width=\"" +
                   num(s.width) + "\"/>\n";
        }
    }
    for (const bool fill : {false, true}) {
        for (const Shape& s : kShapes) {
            if (s.kind != Shape::Circle)
                continue;
            out += "  <circle cx=\"" + num(s.x) + "\" cy=\"" + num(s.y) + "\" r=\"" +
                   num(fill ? s.r : s.r + s.width) + "\" fill=\"" + colour(fill ? s.colour : kInk) +
                   "\"/>\n";
        }
    }
    return out + "</svg>\n";
}

} // namespace

Pictures makeIcon() {
    Pictures pictures;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        pictures.push_back({QStringLiteral("icon/%1.png").arg(size), render(size), {}});
    pictures.push_back({QStringLiteral("icon/raskraska.svg"), {}, svg()});
    return pictures;
}

} // namespace artgen
