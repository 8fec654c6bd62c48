/*
 * Turns wheel deltas into whole notches, carrying the part of a notch left over from one event
 * into the next, and decides what each notch does: turn a page and focus the slider, scroll a
 * focused editable sheet, or nothing.
 */
#include "view/wheel_routing.h"

#include <cstdlib>

namespace view {

int NotchCounter::take(int angleDeltaY)
{
    remainder_ += angleDeltaY;
    // Division truncates towards zero, so the remainder keeps its sign; the returned sign is
    // flipped so that a downward turn comes out positive.
    const int notches = remainder_ / wheelNotch;
    remainder_ -= notches * wheelNotch;
    return -notches;
}

WheelAction WheelRouter::route(int angleDeltaY, const WheelContext& c)
{
    WheelAction action;
    action.sheetOffset = c.sheetOffset;
    if (c.settingsOpen)
        return action;
    const int notches = notches_.take(angleDeltaY);
    // A local copy, so that after the first notch hands the focus to the slider, the remaining
    // notches of the same event are left to the slider.
    bool sliderFocused = c.sliderFocused;
    for (int i = 0; i < std::abs(notches); ++i) {
        const bool down = notches > 0;
        switch (c.over) {
        case WheelOver::Nothing:
            break;
        case WheelOver::Background:
            // The focused slider takes the wheel itself; the background only
            // hands the focus to it.
            if (sliderFocused)
                break;
            action.pages += down ? 1 : -1;
            action.focusSlider = true;
            sliderFocused = true;
            break;
        case WheelOver::Sheet:
            if (c.sheetFocused && c.sheetOffset >= -1 && c.sheetOffset <= 1)
                action.scrollLines += down ? wheelScrollLines : -wheelScrollLines;
            break;
        }
    }
    return action;
}

} // namespace view
