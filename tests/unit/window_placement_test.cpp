/*
 * Checks keepOnScreen, which takes a saved WindowRect and the screens' available areas and returns
 * a rectangle moved and cut to fit one of them. A named table pins exact results for ordinary,
 * absent and extreme inputs. A sweep over boundary values checks that every result lies wholly
 * inside a screen.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

using app::WindowRect;
using app::keepOnScreen;

namespace {

struct PlacementCase {
    const char* name;
    WindowRect saved;             // top, left, height, width
    QList<QRect> screens;         // available areas, primary first
    WindowRect expected;
};

// Lets GoogleTest print a failing case by its name rather than by its raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

const QRect laptop(0, 0, 1366, 728);           // below a 40-pixel panel
const QRect monitor(1366, -200, 1920, 1080);   // to the right, higher up

// Left 1200 plus width 480 ends at 1680, past 1366, so left becomes 886. A window from 1300 to
// 1780 covers 66 pixels of the laptop and 414 of the monitor, so it moves to 1366. With the
// monitor listed first as primary, a lost screen lands at the monitor's right edge, 3286 minus
// 480.
const PlacementCase placementCases[] = {
    {"FitsAsItIs", {100, 200, 500, 480}, {laptop}, {100, 200, 500, 480}},
    {"NotPlacedStaysNotPlaced", {5, 5, 0, 480}, {laptop}, {5, 5, 0, 480}},
    {"NoScreensLeavesItAlone", {100, 200, 500, 480}, {}, {100, 200, 500, 480}},
    {"HugeIsCutToTheScreen", {0, 0, 100000, 100000}, {laptop}, {0, 0, 728, 1366}},
    {"HugeOffScreenIsCutAndMoved", {50000, 50000, 100000, 100000}, {laptop}, {0, 0, 728, 1366}},
    {"PastTheRightEdgeMovesIn", {100, 1200, 500, 480}, {laptop}, {100, 886, 500, 480}},
    {"PastTheBottomMovesUp", {600, 100, 500, 480}, {laptop}, {228, 100, 500, 480}},
    {"AboveAndLeftMovesIn", {-300, -50, 500, 480}, {laptop}, {0, 0, 500, 480}},
    {"OnTheSecondScreenStaysThere", {0, 2000, 500, 480}, {laptop, monitor}, {0, 2000, 500, 480}},
    {"AcrossTwoScreensGoesToTheOneItMostlyCovers", {100, 1300, 500, 480}, {laptop, monitor},
     {100, 1366, 500, 480}},
    {"OnAScreenNoLongerThereGoesToThePrimary", {100, 4000, 500, 480}, {monitor, laptop},
     {100, 3286 - 480, 500, 480}},
    {"ExtremeNumbersDoNotOverflow", {INT_MIN, INT_MAX, INT_MAX, INT_MIN}, {laptop}, {0, 1365, 728, 1}},
    {"NegativeSizeBecomesTheSmallest", {10, 10, -5, -5}, {laptop}, {10, 10, 1, 1}},
};

class KeepOnScreen : public testing::TestWithParam<PlacementCase> {};

TEST_P(KeepOnScreen, PlacesTheSavedRectangle)
{
    const PlacementCase& c = GetParam();
    const WindowRect r = keepOnScreen(c.saved, c.screens);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.height, c.expected.height);
    EXPECT_EQ(r.width, c.expected.width);
}

// The case names become the test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, KeepOnScreen, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(KeepOnScreenAlways, EndsInsideTheChosenScreen)
{
    const QList<QRect> screens{laptop, monitor};
    // Nine positions and six sizes give 486 rectangles, including the int limits.
    const int values[] = {INT_MIN, -100000, -1, 0, 1, 700, 1500, 100000, INT_MAX};
    for (int top : values)
        for (int left : values)
            for (int size : {INT_MIN, -1, 1, 500, 3000, INT_MAX}) {
                const WindowRect r = keepOnScreen({top, left, size, size}, screens);
                // QRect takes x, y, width, height, while WindowRect is ordered top, left, height,
                // width.
                const QRect placed(r.left, r.top, r.width, r.height);
                EXPECT_TRUE(laptop.contains(placed) || monitor.contains(placed))
                    << top << ' ' << left << ' ' << size;
            }
}

} // namespace
