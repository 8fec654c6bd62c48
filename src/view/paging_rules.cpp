/*
 * Widget-free paging rules: correcting the current slot after the list's ends move, turning a
 * click on a neighbouring sheet into a focus, page step and new current slot, and choosing the
 * slider's tick spacing. Each function depends only on its arguments.
 */
#include "view/paging_rules.h"

#include <algorithm>

namespace view {

int correctCurrentSlot(int currentSlot, int position, int pageCount)
{
    if (pageCount == 1)
        return 0;
    // At the last page P1 would lie past the blank sheet, and at page 1 M1 would lie before the
    // first memo, so either falls back to slot 0.
    if (position == pageCount && currentSlot > 0)
        return 0;
    if (position == 1 && currentSlot < 0)
        return 0;
    return currentSlot;
}

NeighbourClick neighbourClick(int sheetCount, int clickedSlot)
{
    NeighbourClick c;
    c.handled = true;
    switch (clickedSlot) {
    case -2:
        c.focusSlot = -1;
        c.page = -1;
        c.currentSlot = -1;
        break;
    case -1:
        if (sheetCount == 1) {
            c.focusSlot = 0;
            c.page = -1;
            c.currentSlot = 0;
        } else {
            c.currentSlot = -1;
        }
        break;
    case 1:
        if (sheetCount == 3) {
            c.currentSlot = 1;
        } else {
            c.focusSlot = 0;
            c.page = 1;
            c.currentSlot = 0;
        }
        break;
    case 2:
        c.focusSlot = 1;
        c.page = 1;
        c.currentSlot = 1;
        break;
    default:
        c.handled = false;
        break;
    }
    return c;
}

int sliderTickInterval(int pageCount, int trackPixels)
{
    constexpr int minimumGap = 4;
    if (trackPixels <= 0 || pageCount <= 1)
        return 1;
    // For example, 200 pages on a 300-pixel track give fitting = 75 and an interval of (200 + 74)
    // / 75 = 3.
    const int fitting = std::max(1, trackPixels / minimumGap);
    return std::max(1, (pageCount + fitting - 1) / fitting);
}

} // namespace view
