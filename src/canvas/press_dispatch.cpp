/*
 * Derives each flag on its own from tool and button, so a right press can toggle the magnifier and
 * also start a shape or erase.
 */
#include "canvas/press_dispatch.h"

#include "core/vocabulary.h"

namespace canvas {

PressActions pressActions(const QString& tool, Qt::MouseButton button, int currentPageIndex) {
    const bool right = button == Qt::RightButton;
    PressActions a;
    a.toggleMagnifier = right;
    a.shapePress = tool == core::tool::Shapes;
    a.sprayPress = tool == core::tool::Spray && !right;
    a.stamp = tool == core::tool::Stamp && !right;
    a.eraserPress = tool == core::tool::Eraser && button != Qt::MiddleButton;
    a.brushPress = tool == core::tool::Brush && !right;
    // An index of 0 or below leaves fill off.
    a.fill = tool == core::tool::Fill && !right && currentPageIndex > 0;
    return a;
}

} // namespace canvas
