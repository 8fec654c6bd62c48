// Where the snap-memo window goes within a screen's work area.
#include "output/camera_placement.h"

#include <gtest/gtest.h>
#include <ostream>

using output::fitWindowInArea;


// Gives gtest a readable form for QRect, written as "x,y widthxheight", so a failing row shows the
// rectangles rather than gtest's byte dump.
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

// One table row: the window's outer rectangle, the screen's work area, whether to centre, and the
// rectangle fitWindowInArea must return; name becomes the gtest case name.
struct PlaceCase {
    const char* name;
    QRect outer, area;
    bool centre;
    QRect expected;
};
class CameraPlacement : public testing::TestWithParam<PlaceCase> {};

// Checks the exact rectangle, then checks that it lies inside any non-empty area. For
// movedInFromTheRight, 1920 − 517 puts x at 1403. For movedUpOffTheBottom, 1053 − 666 puts y at
// 387. The noArea row passes a default QRect, so it skips the containment check and gets the
// window back as given.
TEST_P(CameraPlacement, StaysWithinTheWorkArea)
{
    const PlaceCase& c = GetParam();
    const QRect r = fitWindowInArea(c.outer, c.area, c.centre);
    EXPECT_EQ(r, c.expected);
    if (!c.area.isEmpty()) {
        EXPECT_TRUE(c.area.contains(r)) << "outside the work area";
    }
}

// 1920×1080 at scale 2 is a 960×540 screen; a 27-pixel panel leaves 513.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraPlacement,
    testing::Values(
        PlaceCase{"centredWhenItFits", {0, 0, 517, 666}, {0, 0, 1920, 1053}, true, {701, 194, 517, 666}},
        PlaceCase{"scaleTwoShrinksToTheArea", {0, 0, 517, 666}, {0, 27, 960, 513}, true, {221, 27, 517, 513}},
        PlaceCase{"tooWideAndTooTall", {0, 0, 517, 666}, {0, 0, 400, 300}, true, {0, 0, 400, 300}},
        PlaceCase{"keptWhereItWas", {100, 50, 517, 666}, {0, 0, 1920, 1053}, false, {100, 50, 517, 666}},
        PlaceCase{"movedUpOffTheBottom", {100, 600, 517, 666}, {0, 0, 1920, 1053}, false, {100, 387, 517, 666}},
        PlaceCase{"movedDownFromAboveTheTop", {100, -106, 517, 666}, {0, 0, 1920, 1053}, false, {100, 0, 517, 666}},
        PlaceCase{"movedInFromTheRight", {1700, 10, 517, 666}, {0, 0, 1920, 1053}, false, {1403, 10, 517, 666}},
        PlaceCase{"secondScreen", {1900, 10, 517, 666}, {1920, 0, 1280, 1024}, false, {1920, 10, 517, 666}},
        PlaceCase{"noArea", {5, 6, 517, 666}, {}, true, {5, 6, 517, 666}}),
    [](const testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });

} // namespace
