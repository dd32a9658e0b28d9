/*
 * Keeps one chosen index per row and announces each change. follow() turns the application state
 * into table indices and hands them to choose(), which alone writes an index after construction
 * and emits changed(). Calling follow() again on an unchanged state therefore emits nothing.
 */
#include "panel/chosen_items.h"

#include "core/app_state.h"
#include "panel/palette.h"
#include "panel/picture_lists.h"
#include "panel/tools.h"
#include "sound/spoken_words.h"

#include <algorithm>

namespace panel {

namespace {

template <typename Table, typename Match> int indexIn(const Table& table, Match match) {
    const auto it = std::find_if(std::begin(table), std::end(table), match);
    return it == std::end(table) ? ChosenItems::None : int(it - std::begin(table));
}

} // namespace

// One past the last swatch: the nine swatches hold 0 to 8, so this is 9 and cannot clash with one.
int ChosenItems::paletteItem() {
    return int(swatches().size());
}

ChosenItems::ChosenItems(QObject* parent)
    : QObject(parent) {
    m_chosen.fill(None);
}

void ChosenItems::choose(Row row, int item) {
    int& now = m_chosen[size_t(row)];
    if (now == item)
        return;
    const int before = now;
    // Stored before the signal, so a slot that calls chosen() already sees the new item.
    now = item;
    emit changed(row, before, now);
}

void ChosenItems::follow(const core::AppState& state) {
    choose(Row::Tools,
           indexIn(tools(), [&](const ToolRow& t) { return t.literal == state.CurrentTool; }));
    // Searching straight away would find the first button of a shared size and move the glow off
    // the one pressed. The range test also keeps None, which is -1, from being used as an index.
    const int pen = chosen(Row::PenSizes);
    if (pen < 0 || pen >= int(sound::penSizes().size()) ||
        sound::penSizes()[size_t(pen)].size != state.PenSize)
        choose(Row::PenSizes, indexIn(sound::penSizes(), [&](const sound::PenSizeChoice& p) {
                   return p.size == state.PenSize;
               }));
    choose(Row::Shapes, indexIn(sound::shapeChoices(), [&](const sound::ShapeChoice& s) {
               return s.shape == state.CurrentShape;
           }));
    const core::TColor colour =
        state.isMulticolour() ? core::MulticolourMarker : state.CurrentColour;
    const int swatch = indexIn(swatches(), [&](const Swatch& s) { return s.colour == colour; });
    choose(Row::Colours, swatch != None ? swatch : paletteItem());
    const bool texture = state.CurrentTexture >= 0 && state.CurrentTexture <= TextureCount;
    choose(Row::Textures, texture ? state.CurrentTexture : 0);
    const bool set = state.CurrentStampSet >= 1 && state.CurrentStampSet <= StampSetCount;
    choose(Row::StampSets, set ? state.CurrentStampSet : None);
}

} // namespace panel
