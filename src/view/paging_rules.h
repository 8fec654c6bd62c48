#pragma once
// Rules of paging that need no widgets.

#include <optional>

namespace view {

// After a page change the current sheet must still show an entry of the list.
int correctCurrentSlot(int currentSlot, int position, int pageCount);

// What a click on a neighbouring sheet does, by sheet count and clicked slot
// offset (-2..+2, slot 0 excluded).
struct NeighbourClick {
    bool handled = false;   // slot 0 and unknown slots do nothing
    std::optional<int> focusSlot;   // sheet to give the focus first, if any
    int page = 0;           // -1 back, +1 forward, 0 stay
    int currentSlot = 0;
};
NeighbourClick neighbourClick(int sheetCount, int clickedSlot);


// One tick per page while ticks stay at least 4 pixels apart; beyond that,
// one tick every so many pages, so a long stack does not draw a solid bar.
int sliderTickInterval(int pageCount, int trackPixels);

} // namespace view
