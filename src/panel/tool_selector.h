#pragma once
// Choosing a tool and committing a colour: both end in NewCursor, which stores the colour, sets
// the multicolour mode, shows the tool's option page, rebuilds its cursor and speaks the name.
#include "core/app_state.h"
#include "panel/palette.h"
#include "panel/tools.h"

#include <QCursor>
#include <functional>

namespace panel {

class ToolSelector {
public:
    struct Hooks {
        std::function<void(OptionPage)> showPage;
        std::function<void(const QCursor&)> installCursor;
        std::function<void(const QString&)> speakName; // decides itself whether sound is off
    };

    ToolSelector(core::AppState& state, Hooks hooks);

    void NewCursor(const QString& name, core::TColor colour, bool speak);
    // The current tool's cursor again, in the paint it carries now: after the texture was
    // chosen or dropped, which the fill's cursor shows.
    void refreshCursor();

    // The pixel ratio of the screen the cursors show on.
    void setPixelRatio(qreal ratio) { m_pixelRatio = ratio; }

    // A tool button's click: the tool, its extra field, then NewCursor with the colour (the
    // multicolour marker while multicolour is on, so it survives the change of tool).
    void chooseTool(const QString& tool);

    // A swatch: all but light blue turn textures off and make fills spread up to the outline.
    void chooseSwatch(const Swatch& swatch);
    // The children's palette names no colour, so nothing is spoken and multicolour ends.
    void pickColour(core::TColor colour);

private:
    // What the key areas of the current tool's cursor show.
    CursorPaint cursorPaint() const;

    core::AppState& m_state;
    Hooks m_hooks;
    qreal m_pixelRatio = 1;
};

} // namespace panel
