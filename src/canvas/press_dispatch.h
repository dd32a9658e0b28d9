#pragma once
// Which steps a press on the page runs, by tool and mouse button. The caller runs them in the
// order of the fields and always counts the press afterwards.
#include <QString>
#include <Qt>

namespace canvas {

struct PressActions {
    bool toggleMagnifier = false; // any tool, right button
    bool shapePress = false;
    bool sprayPress = false;
    bool stamp = false;
    bool eraserPress = false; // the right button erases too; the middle one does not
    bool brushPress = false;
    bool fill = false; // only with a page chosen (currentPageIndex > 0), checked here

    bool operator==(const PressActions&) const = default;
};

PressActions pressActions(const QString& tool, Qt::MouseButton button, int currentPageIndex);

} // namespace canvas
