#include "view/wheel_routing.h"

WheelAction WheelRouter::route(int angleDeltaY, const WheelContext& c)
{
    WheelAction action;
    action.sheetOffset = c.sheetOffset;
    if (c.settingsOpen)
        return action;
    remainder_ += angleDeltaY;
    bool sliderFocused = c.sliderFocused;
    while (remainder_ >= wheelNotch || remainder_ <= -wheelNotch) {
        const bool down = remainder_ < 0;
        remainder_ += down ? wheelNotch : -wheelNotch;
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
