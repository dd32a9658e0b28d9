/*
 * Builds the table of drawing tools once and answers lookups from it. A row holds a function that
 * makes its canvas operation, not the operation itself, so the table stays constant while each
 * call of that function yields a new object. The search by literal and the list of spoken names
 * both walk this one table, so its row order is also the order of the names.
 */
#include "panel/tools.h"

#include "canvas/brush_tool.h"
#include "canvas/eraser_tool.h"
#include "canvas/fill_tool.h"
#include "canvas/shape_tool.h"
#include "canvas/spray_tool.h"
#include "canvas/stamp_tool.h"
#include "panel/picture_lists.h"

namespace panel {

namespace {

constexpr QRgb BrushKey = qRgb(215, 215, 215); // the bristles
constexpr QRgb PaintKey = qRgb(246, 73, 110);  // the water of the can, the label of the spray

template <class T> std::unique_ptr<canvas::Tool> make() {
    return std::make_unique<T>();
}

} // namespace

const std::vector<ToolRow>& tools() {
    using namespace core::tool;
    // The shapes draw with the brush, so they wear its cursor.
    const CursorArt brushCursor{"cursor_kist", "cursor_kist_mask", {201, 230},
                                BrushKey,      {{20, 21}},         {0, 0}};
    // Built on the first call and kept for the run, so pointers to its rows stay valid. The vector
    // copies its rows from the braces, so a row can hold only copyable fields. Values go by
    // position: an empty pair of braces keeps the place of an unused field and must not be
    // dropped.
    static const std::vector<ToolRow> table{
        {Fill,
         ":/art/tool_fill.png",
         OptionPage::Fill,
         CursorArt{
             "cursor_leika", "cursor_leika_mask", {144, 102}, PaintKey, {{90, 20}, {6, 8}}, {1, 7}},
         {"sound_zal", "en_paint"},
         sound::clip::AreaFilled,
         {},
         make<canvas::FillTool>,
         [](canvas::ToolSettings& s, const core::AppState& a) {
             // Colouring::press runs this after the tool has accepted the button; moves and
             // releases build their settings without it, so the picture reaches only the press.
             s.texturePicture = texturePicture(a.CurrentTexture);
         },
         {}},
        {Brush,
         ":/art/tool_brush.png",
         OptionPage::PenSize,
         brushCursor,
         {"sound_ris", "en_draw"},
         {},
         {},
         make<canvas::BrushTool>,
         {},
         [](core::AppState& s) { s.ColourKind = core::colourkind::Ordinary; }},
        {Eraser,
         ":/art/tool_eraser.png",
         OptionPage::PenSize,
         CursorArt{"cursor_sterka", "cursor_sterka_mask", {87, 69}, std::nullopt, {}, {0, 0}},
         {"sound_sttir", "en_erase"},
         {},
         sound::clip::EraserLoop,
         make<canvas::EraserTool>,
         {},
         {}},
        {Spray,
         ":/art/tool_spray.png",
         OptionPage::PenSize,
         CursorArt{"cursor_bolon", "cursor_bolon_mask", {110, 146}, PaintKey, {{60, 84}}, {5, 10}},
         {"pshik", "en_spray"},
         {},
         sound::clip::SprayLoop,
         make<canvas::SprayTool>,
         {},
         {}},
        {Shapes,
         ":/art/tool_shapes.png",
         OptionPage::Shapes,
         brushCursor,
         {},
         {},
         {},
         make<canvas::ShapeTool>,
         {},
         [](core::AppState& s) { s.CurrentShape = core::shape::Circle; }},
        {Stamp,
         ":/art/tool_stamp.png",
         OptionPage::Stamp,
         CursorArt{"cur_palka", "cur_palka_mask", {69, 105}, std::nullopt, {}, {5, 5}},
         {"volshebnik", "en_magic"},
         {},
         {},
         make<canvas::StampTool>,
         [](canvas::ToolSettings& s, const core::AppState& a) {
             s.stamps = stampPictures(a.CurrentStampSet);
         },
         {}},
    };
    return table;
}

const ToolRow* toolRow(const QString& literal) {
    for (const ToolRow& row : tools())
        if (row.literal == literal)
            return &row;
    // An unknown literal ends here, so callers must test the result before using it.
    return nullptr;
}

std::vector<sound::NamedWord> spokenNames() {
    std::vector<sound::NamedWord> words = sound::colourWords();
    // Shapes has an empty word and is skipped, so the six rows add five names after the colours.
    for (const ToolRow& row : tools())
        if (!row.word.rus.isEmpty())
            words.push_back({row.literal, row.word});
    return words;
}

} // namespace panel
