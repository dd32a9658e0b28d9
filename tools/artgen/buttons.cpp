#include "buttons.h"

#include "objects.h"
#include "raster.h"
#include "style.h"

namespace artgen {

namespace {

constexpr int kSide = 120;
constexpr qreal kMargin = 4;
constexpr qreal kLine = 4.5; // outline width on the button, in pixels

// A fat, short brush: the cursor's brush is too thin to carry a face at button size.
const BrushShape kButtonBrush{{9, 9}, 45, 36, 34, 16, 38, 76, 32, 42};

struct ToolButton {
    const char* file;
    QRectF frame; // the part of the object's frame the button shows
    QColor paint;
    void (*draw)(QPainter&, const Look&);
};

const ToolButton kButtons[] = {
    {"tool_shapes.png", {0, 0, 120, 120}, {}, drawShapes},
    {"tool_brush.png",
     {0, 0, 120, 120},
     QColor(40, 120, 250),
     [](QPainter& p, const Look& look) { drawBrush(p, kButtonBrush, look); }},
    {"tool_eraser.png", {0, 0, 87, 69}, {}, drawEraser},
    {"tool_fill.png", {0, 0, 144, 102}, QColor(96, 196, 255), drawWateringCan},
    {"tool_stamp.png", {0, 0, 69, 105}, {}, drawWand},
    // Room above the nozzle for the spray.
    {"tool_spray.png", {-18, -18, 128, 164}, QColor(255, 80, 170), drawSprayCan},
};

} // namespace

Pictures makeToolButtons() {
    Pictures out;
    for (const ToolButton& button : kButtons) {
        QImage image = transparentImage({kSide, kSide});
        {
            QPainter p(&image);
            beginPretty(p);
            // Fit the object's frame into the button, centred.
            const qreal scale = std::min((kSide - 2 * kMargin) / button.frame.width(),
                                         (kSide - 2 * kMargin) / button.frame.height());
            p.translate((kSide - button.frame.width() * scale) / 2,
                        (kSide - button.frame.height() * scale) / 2);
            p.scale(scale, scale);
            p.translate(-button.frame.topLeft());
            button.draw(p, Look{kLine / scale, button.paint, false, true});
        }
        require(!image.isNull(), QString::fromLatin1(button.file) + ": not drawn");
        out.push_back({QString::fromLatin1(button.file), image, {}});
    }
    return out;
}

} // namespace artgen
