#pragma once
// A drawing tool: what its press, the moves while a button is held and the release do to the
// page. The window reads the shared choices into ToolSettings at each event and stores back what
// the outcome reports; a tool never touches the shared state or a widget.
#include "core/vocabulary.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace canvas {

class Page;

// The pictures of the chosen stamp set: how many, and picture i (0-based) of them, read when the
// press needs it. No set: count 0.
struct StampPictures {
    int count = 0;
    std::function<QImage(int index)> picture;
};

struct ToolSettings {
    core::TColor colour = 0;
    bool multicolour = false;
    int penSize = 25;
    QString shape;            // the shapes tool's outline
    QString colourKind;       // how a fill spreads: ordinary or special
    int texture = 0;          // the chosen texture, 0 = none
    QImage texturePicture;    // its picture; null when none or missing (the colour is painted)
    StampPictures stamps;     // the chosen stamp set
    bool pageChosen = true;   // a page of the catalogue is on the canvas
    bool closeGaps = false;   // fills stop at small holes in the outlines
    bool keepOutline = false; // the brush, spray, stamps and eraser paint under the page's lines
};

struct ToolOutcome {
    std::optional<core::TColor> colour; // multicolour drew a new current colour
    std::optional<QString> colourKind;  // a texture fill made the kind special
    bool strokeStarted = false;         // the pointer is down until the release
    QRect changed;                      // page pixels painted, to be shown
    std::vector<QRect> gaps;            // holes in an outline a fill stopped at

    // The colour a step paints with: the current one, or in multicolour a new one from `draw`,
    // which becomes the current colour.
    template <class Draw> core::TColor paintColour(const ToolSettings& settings, Draw draw) {
        if (!settings.multicolour)
            return settings.colour;
        colour = core::TColor(draw());
        return *colour;
    }
};

class Tool {
public:
    virtual ~Tool() = default;

    // Whether a press with this button runs the tool's press step (most tools ignore the right
    // button, which only toggles the magnifier).
    virtual bool takesPress(Qt::MouseButton button, const ToolSettings&) const {
        return button != Qt::RightButton;
    }
    virtual ToolOutcome press(Page& page, QPoint at, const ToolSettings& settings) = 0;
    // Only between a press that started a stroke and its release.
    virtual ToolOutcome move(Page&, QPoint, const ToolSettings&) { return {}; }
    virtual ToolOutcome release(Page&, QPoint, const ToolSettings&) { return {}; }

    // What the screen shows over the page during a stroke and the page never keeps (the
    // eraser's outline, a shape's rubber band), in page coordinates; empty when nothing.
    virtual QRect overlayRect() const { return {}; }
    virtual void paintOverlay(QPainter&) const {}
};

} // namespace canvas
