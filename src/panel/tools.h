#pragma once
// Every drawing tool as one row: its literal, the picture of its button, the option page shown
// above the page while it is current, its cursor, its spoken name, its clips and the canvas
// operation that paints. Adding a tool is a row here, its operation in canvas/, and the place of
// its button in the window's layout.
#include "canvas/tool.h"
#include "core/app_state.h"
#include "panel/tool_cursor.h"
#include "sound/spoken_words.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace panel {

enum class OptionPage { PenSize, Stamp, Shapes, Fill };

struct ToolRow {
    QString literal;
    const char* picture; // the button's picture
    OptionPage page;
    std::optional<CursorArt> cursor;
    sound::Word word;  // its spoken name; the shapes tool has none of its own
    QString pressClip; // played after every press that runs the tool
    QString loopClip;  // looped from a press to the release
    std::function<std::unique_ptr<canvas::Tool>()> make;
    // What a press of it reads of the current choices beyond the common ones.
    std::function<void(canvas::ToolSettings&, const core::AppState&)> readChoices;
    std::function<void(core::AppState&)> alsoSets; // what choosing it sets beside the tool
};

const std::vector<ToolRow>& tools();
// The row of a tool literal (compared exactly), or nullptr.
const ToolRow* toolRow(const QString& literal);
// Every name Speech::SpeakName says: the colours, then the tools, in the order it tests them.
std::vector<sound::NamedWord> spokenNames();

} // namespace panel
