#pragma once
// Where a turn of the mouse wheel goes: a turn over the background pages the
// stack and gives the slider the focus; over a sheet being edited it scrolls
// that sheet by three lines; elsewhere it does nothing.

namespace view {

enum class WheelOver {
    Nothing,      // no control of this window (or only disabled ones)
    Background,   // the window, a shadow, a label, a button
    Sheet,        // one of the five sheets; `sheetOffset` says which
};

struct WheelContext {
    WheelOver over = WheelOver::Nothing;
    int sheetOffset = 0;        // -2..+2 when over a sheet
    bool sliderFocused = false;
    bool sheetFocused = false;  // one of M1, 0, P1 holds the focus
    bool settingsOpen = false;
};

struct WheelAction {
    int pages = 0;              // > 0 towards the newest memo, one page per notch
    bool focusSlider = false;
    int scrollLines = 0;        // > 0 down, on the sheet at `sheetOffset`
    int sheetOffset = 0;
};

inline constexpr int wheelNotch = 120;
inline constexpr int wheelScrollLines = 3;

// Keeps the part of a notch that high-resolution wheels deliver in pieces.
class NotchCounter {
public:
    // Whole notches turned so far: > 0 towards the user (down the stack,
    // towards the newest memo), < 0 away; what is left of a notch is kept.
    int take(int angleDeltaY);

private:
    int remainder_ = 0;
};

class WheelRouter {
public:
    WheelAction route(int angleDeltaY, const WheelContext& context);

private:
    NotchCounter notches_;
};

} // namespace view
