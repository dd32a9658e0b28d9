#include "stats/counters.h"

#include <algorithm>

namespace stats {

namespace {

// Only a strictly greater count takes over, so a tie keeps the lower entry.
template <typename Entries> int firstHighest(const Entries& entries, int from, int to) {
    int best = 0;
    int bestCount = 0;
    for (int i = from; i <= to; ++i) {
        if (entries[std::size_t(i)].count > bestCount) {
            best = i;
            bestCount = entries[std::size_t(i)].count;
        }
    }
    return best;
}

} // namespace

const std::vector<CountedColour>& countedColours() {
    static const std::vector<CountedColour> table = {
        {QStringLiteral("Красный"), 0x0000FF},   {QStringLiteral("Желтый"), 0x00FFFF},
        {QStringLiteral("Оранжевый"), 0x0080FF}, {QStringLiteral("Зеленый"), 0x008000},
        {QStringLiteral("Синий"), 0xFF0000},     {QStringLiteral("Голубой"), 0xFFFF00},
        {QStringLiteral("Черный"), 0x1A1A1A},    {QStringLiteral("Белый"), 0xFFFFFF},
    };
    return table;
}

void nameColourCounts(core::AppState& state) {
    const auto& table = countedColours();
    for (std::size_t i = 0; i < table.size(); ++i) {
        state.ColourCounts[i + 1].name = table[i].name;
        state.ColourCounts[i + 1].colour = table[i].colour;
    }
}

void CountClick(core::AppState& state) {
    ++state.TotalClicks;
    // The multicolour fill paints random colours, a few of which equal a swatch's value by
    // chance; they are no choice of that colour.
    if (!state.isMulticolour()) {
        const auto& table = countedColours();
        const auto hit = std::find_if(table.begin(), table.end(), [&](const CountedColour& c) {
            return c.colour == state.CurrentColour;
        });
        if (hit != table.end())
            ++state.ColourCounts[std::size_t(hit - table.begin()) + 1].count;
    }
    if (state.CurrentPageIndex >= 1 && state.CurrentPageIndex <= 1000)
        ++state.PageCounts[std::size_t(state.CurrentPageIndex)].count;
}

int favouriteColourEntry(const core::AppState& state) {
    return firstHighest(state.ColourCounts, 1, 10);
}

int favouritePageEntry(const core::AppState& state, int nodeCount) {
    return firstHighest(state.PageCounts, 1, std::min(nodeCount, 1000));
}

} // namespace stats
