#pragma once
// The counts of one run: presses on the page, presses per baby-mode colour and per page, and the
// favourites picked from them when the statistics are looked at.
#include "core/app_state.h"

#include <vector>

namespace stats {

// The eight counted colours, entries 1 to 8 of AppState.ColourCounts in this order.
struct CountedColour {
    QString name;
    core::TColor colour;
};
const std::vector<CountedColour>& countedColours();

// Names the counted entries and gives them their colours; 9 and 10 stay unnamed and uncounted.
void nameColourCounts(core::AppState& state);

// One press on the page, whatever the tool and the button.
void CountClick(core::AppState& state);

// The entry with the highest count, the first one on a tie; 0 if every count is 0.
int favouriteColourEntry(const core::AppState& state);
// Over pages 1 to nodeCount (at most 1000), the same rule.
int favouritePageEntry(const core::AppState& state, int nodeCount);

} // namespace stats
