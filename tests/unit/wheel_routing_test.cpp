/*
 * Checks how WheelRouter turns a wheel delta, at 120 per notch, plus a WheelContext into pages,
 * slider focus and sheet lines. The table runs each row on a fresh router. The plain tests reuse
 * one router to show that partial notches add up between calls and that input during an open panel
 * is dropped.
 */
#include "view/wheel_routing.h"

#include <gtest/gtest.h>

using view::WheelAction;
using view::WheelContext;
using view::WheelOver;
using view::WheelRouter;

struct WheelCase {
    const char* name;
    WheelContext context;
    int delta;
    int pages;
    bool focusSlider;
    int lines;
};

class WheelTable : public testing::TestWithParam<WheelCase> {};

TEST_P(WheelTable, RoutesANotch)
{
    const WheelCase c = GetParam();
    // A new router for every row, so no part of a notch carries over from an earlier row.
    WheelRouter router;
    const WheelAction a = router.route(c.delta, c.context);
    EXPECT_EQ(a.pages, c.pages) << c.name;
    EXPECT_EQ(a.focusSlider, c.focusSlider) << c.name;
    EXPECT_EQ(a.scrollLines, c.lines) << c.name;
    // The sheet's offset is expected back only when lines actually scroll.
    if (c.lines != 0) {
        EXPECT_EQ(a.sheetOffset, c.context.sheetOffset) << c.name;
    }
}

namespace {
// The defaults give the plain case: offset 0, neither slider nor sheet focused, and the settings
// panel closed.
WheelContext over(WheelOver what, int offset = 0, bool sliderFocused = false, bool sheetFocused = false,
                  bool settingsOpen = false)
{
    WheelContext c;
    c.over = what;
    c.sheetOffset = offset;
    c.sliderFocused = sliderFocused;
    c.sheetFocused = sheetFocused;
    c.settingsOpen = settingsOpen;
    return c;
}
} // namespace

// A call pages at most once however many notches it holds, so -240 still gives 1 page and then
// slider focus. A focused sheet at offset 0 or 1 scrolls 3 lines per notch, so 240 up gives -6.
INSTANTIATE_TEST_SUITE_P(
    Table, WheelTable,
    testing::Values(
        WheelCase{"background down", over(WheelOver::Background), -120, 1, true, 0},
        WheelCase{"background up", over(WheelOver::Background), 120, -1, true, 0},
        WheelCase{"background, slider focused", over(WheelOver::Background, 0, true), -120, 0, false, 0},
        WheelCase{"two notches page once, then the slider has it", over(WheelOver::Background), -240, 1, true, 0},
        WheelCase{"focused sheet scrolls", over(WheelOver::Sheet, 0, false, true), -120, 0, false, 3},
        WheelCase{"focused sheet scrolls up", over(WheelOver::Sheet, 1, false, true), 240, 0, false, -6},
        WheelCase{"no sheet focused: nothing", over(WheelOver::Sheet, 0), -120, 0, false, 0},
        WheelCase{"peeking sheet: nothing", over(WheelOver::Sheet, 2, false, true), -120, 0, false, 0},
        WheelCase{"outside the window", over(WheelOver::Nothing), -120, 0, false, 0},
        WheelCase{"panel open", over(WheelOver::Background, 0, false, false, true), -120, 0, false, 0},
        WheelCase{"half a notch", over(WheelOver::Background), -60, 0, false, 0}));

// After the second -60 completes a notch, the leftover -60 plus 90 is only 30, and adding 150
// reaches 180, one upward notch.
TEST(WheelRouter, PiecesOfANotchAddUp)
{
    WheelRouter router;
    const WheelContext c = over(WheelOver::Background);
    EXPECT_EQ(router.route(-60, c).pages, 0);
    EXPECT_EQ(router.route(-60, c).pages, 1);
    EXPECT_EQ(router.route(-60, c).pages, 0);
    EXPECT_EQ(router.route(90, c).pages, 0);     // -30 left
    EXPECT_EQ(router.route(150, c).pages, -1);   // 120
}

// The -100 sent while the panel is open is not kept, so the second -100 alone stays under a notch.
TEST(WheelRouter, NothingAccumulatesWhileThePanelIsOpen)
{
    WheelRouter router;
    EXPECT_EQ(router.route(-100, over(WheelOver::Background, 0, false, false, true)).pages, 0);
    EXPECT_EQ(router.route(-100, over(WheelOver::Background)).pages, 0);
}
