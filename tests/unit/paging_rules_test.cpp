/*
 * Tests the sheet-view rules: correctCurrentSlot, neighbourClick, sliderTickInterval, planScroll,
 * framePiece and sliceEnd. Each is a function of its arguments, so the tests pass plain numbers
 * and screen rectangles and compare the results. planScroll and framePiece are checked against
 * worked geometry, including windows that reach past the work area. sliceEnd is checked case by
 * case and by slicing a long text into pieces and joining them again.
 */
#include "view/paging_rules.h"
#include "view/text_slices.h"
#include "view/scroll_animation.h"

#include <gtest/gtest.h>

using view::FramePiece;
using view::NeighbourClick;
using view::ScreenRect;
using view::ScrollPlan;
using view::framePiece;
using view::neighbourClick;
using view::planScroll;
using view::sliceEnd;
using view::sliderTickInterval;

namespace {

struct SlotCase {
    // The current slot and position before the correction, the page count, and the slot expected
    // afterwards.
    int currentSlot, position, pageCount, expected;
};
class CurrentSlotCorrection : public testing::TestWithParam<SlotCase> {};

TEST_P(CurrentSlotCorrection, KeepsTheCurrentSheetOnTheList)
{
    const SlotCase c = GetParam();
    EXPECT_EQ(view::correctCurrentSlot(c.currentSlot, c.position, c.pageCount), c.expected);
}

// A +1 slot at the last position, 5 of 5, or a -1 slot at position 1 falls back to 0, as does any
// slot when there is one page; otherwise the slot is kept.
INSTANTIATE_TEST_SUITE_P(Table, CurrentSlotCorrection,
                         testing::Values(SlotCase{1, 5, 5, 0},    // forward onto the blank sheet
                                         SlotCase{-1, 1, 5, 0},   // back onto the first memo
                                         SlotCase{-1, 1, 1, 0}, SlotCase{1, 1, 1, 0},
                                         SlotCase{1, 4, 5, 1}, SlotCase{-1, 2, 5, -1},
                                         SlotCase{-1, 5, 5, -1}, SlotCase{1, 1, 5, 1},
                                         SlotCase{0, 3, 5, 0}));

struct ClickCase {
    // The number of sheets shown and the slot clicked; focus, page and current are the expected
    // result.
    int sheets, slot;
    std::optional<int> focus;
    int page, current;
};
class NeighbourClickTable : public testing::TestWithParam<ClickCase> {};

TEST_P(NeighbourClickTable, SelectsOrPagesToTheClickedSheet)
{
    const ClickCase c = GetParam();
    const NeighbourClick r = neighbourClick(c.sheets, c.slot);
    ASSERT_TRUE(r.handled);
    EXPECT_EQ(r.focusSlot, c.focus);
    EXPECT_EQ(r.page, c.page);
    EXPECT_EQ(r.currentSlot, c.current);
}

// Short name for the rows whose click moves focus to no sheet.
constexpr std::nullopt_t none = std::nullopt;
// Clicking slot -2 gives focus -1, page -1 and current -1 for any sheet count. With three sheets,
// clicking slot -1 or 1 gives no focus, only a page and a new current slot.
INSTANTIATE_TEST_SUITE_P(
    Table, NeighbourClickTable,
    testing::Values(ClickCase{1, -2, -1, -1, -1}, ClickCase{2, -2, -1, -1, -1}, ClickCase{3, -2, -1, -1, -1},
                    ClickCase{1, -1, 0, -1, 0}, ClickCase{2, -1, none, 0, -1}, ClickCase{3, -1, none, 0, -1},
                    ClickCase{1, 1, 0, 1, 0}, ClickCase{2, 1, 0, 1, 0}, ClickCase{3, 1, none, 0, 1},
                    ClickCase{1, 2, 1, 1, 1}, ClickCase{2, 2, 1, 1, 1}, ClickCase{3, 2, 1, 1, 1}));

TEST(NeighbourClick, TheCentreSheetHasNoClickHandling)
{
    // Slot 0 is not handled, whatever the sheet count.
    EXPECT_FALSE(neighbourClick(1, 0).handled);
    EXPECT_FALSE(neighbourClick(3, 0).handled);
}

TEST(SliderTicks, OnePerPageUntilTheyWouldCrowdTogether)
{
    EXPECT_EQ(sliderTickInterval(1, 297), 1);
    EXPECT_EQ(sliderTickInterval(74, 297), 1);     // 74 ticks fit at 4 px
    EXPECT_EQ(sliderTickInterval(75, 297), 2);
    // Forty would leave 3001/40, about 75 ticks, one too many, so the interval becomes 41.
    EXPECT_EQ(sliderTickInterval(3001, 297), 41);  // about 74 ticks for the longest stack
    // A slider with no length still gets an interval of 1, not zero.
    EXPECT_EQ(sliderTickInterval(10, 0), 1);
}

TEST(ScrollPlan, StripGeometryAndStepFollowTheSheetSize)
{
    const ScreenRect client{100, 200, 539, 685};
    const ScreenRect screen{0, 0, 1920, 1080};
    // The step is 399/15 = 26 whatever the distance between the two page numbers; only its sign
    // shows the direction.
    const ScrollPlan p = planScroll(383, 342, 485, 5, 4, client, screen);
    EXPECT_EQ(p.stripWidth, 354);
    EXPECT_EQ(p.stripHeight, 2 * 383 + 485 - 69);
    EXPECT_EQ(p.pictureY, 355);
    EXPECT_EQ(p.step, 399 / 15);
    EXPECT_EQ(p.sourceY, 355);
    EXPECT_EQ(p.destX, 13);
    EXPECT_EQ(p.destY, 0);
    EXPECT_EQ(p.width, 354);
    EXPECT_EQ(p.height, 485);
    // A jump of many pages back still moves one pitch, backwards.
    EXPECT_EQ(planScroll(383, 342, 485, 1, 40, client, screen).step, -(399 / 15));
}

TEST(ScrollPlan, IsClippedToTheWorkArea)
{
    // The window reaches 30 px above the work area and 20 px below it, and
    // starts 5 px left of it.
    const ScreenRect client{-18, -30, 421, 455};
    const ScreenRect work{0, 0, 1920, 435};
    // Thirty hidden rows at the top move both destY and sourceY down by 30. Five columns cut on
    // the left set sourceX to 5 and shrink the width to 349. The height loses 30 + 20 rows,
    // leaving 435, the work area's height.
    const ScrollPlan p = planScroll(117, 342, 485, 2, 1, client, work);
    EXPECT_EQ(p.destY, 30);
    EXPECT_EQ(p.sourceY, 117 - 28 + 30);
    EXPECT_EQ(p.destX, 13 + 5);
    EXPECT_EQ(p.sourceX, 5);
    EXPECT_EQ(p.width, 354 - 5);
    EXPECT_EQ(p.height, 485 - 30 - 20);
}

} // namespace

struct PieceCase {
    // The source rectangle on an 800-row strip that is 354 wide, and the piece framePiece must
    // return for it.
    const char* name;
    int sourceX, sourceY, width, height;
    FramePiece piece;
};
class FramePieceTable : public testing::TestWithParam<PieceCase> {};

TEST_P(FramePieceTable, KeepsThePartOnTheStripInItsPlace)
{
    const PieceCase c = GetParam();
    EXPECT_EQ(framePiece(354, 800, c.sourceX, c.sourceY, c.width, c.height), c.piece) << c.name;
}

// 329 + 485 = 814, which is 14 rows past 800, so the height drops to 471. A piece starting 14 rows
// above the top is moved down 14 and shortened the same way. A piece wholly below gives the empty
// FramePiece.
INSTANTIATE_TEST_SUITE_P(
    Table, FramePieceTable,
    testing::Values(PieceCase{"inside", 0, 100, 354, 485, {0, 0, 0, 100, 354, 485}},
                    PieceCase{"14 rows past the bottom", 0, 329, 354, 485, {0, 0, 0, 329, 354, 471}},
                    PieceCase{"14 rows above the top", 0, -14, 354, 485, {0, 14, 0, 0, 354, 471}},
                    PieceCase{"clipped at the left", 5, 0, 354, 100, {0, 0, 5, 0, 349, 100}},
                    PieceCase{"wholly below", 0, 900, 354, 100, {}}));

// Slices of a long text end after a line break where they can, never inside a
// surrogate pair, and always make progress.
TEST(TextSlices, EndAfterALineBreakOrAtTheLimitButNeverInsideACharacter)
{
    const QString face = QString::fromUtf16(u"😀");   // two UTF-16 units
    struct Case {
        const char* what;
        QString text;
        qsizetype from, maxChars, expected;
    };
    // In the second row the first 7 characters end in "ab\ncd\ne", and the last break is at index
    // 5, so the slice ends at 6. In the last row, ending at 1 splits the first pair, because
    // moving on matters more than keeping the pair whole.
    const Case cases[] = {
        {"the rest fits", QStringLiteral("ab\ncd"), 0, 5, 5},
        {"after the last line break within the limit", QStringLiteral("ab\ncd\nef\ngh"), 0, 7, 6},
        {"a line break just inside the limit", QStringLiteral("abc\ndef"), 0, 4, 4},
        {"from the middle", QStringLiteral("ab\ncd\nef\ngh"), 3, 5, 6},
        {"a line longer than a slice", QStringLiteral("abcdefgh"), 0, 3, 3},
        {"a line break before the slice does not count", QStringLiteral("a\nbcdefg"), 2, 3, 5},
        {"not inside a surrogate pair", QStringLiteral("ab") + face + QStringLiteral("cd"), 0, 3, 2},
        {"a pair at the slice's start still moves on", face + face + face, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sliceEnd(c.text, c.from, c.maxChars), c.expected);
    }
    // Slice after slice, the whole text and nothing else.
    QString text;
    // 500 characters mixing surrogate pairs, single-unit characters and line breaks, so slices
    // meet every kind of boundary.
    for (int i = 0; i < 500; ++i)
        text += (i % 7 == 0 ? face : QStringLiteral("行")) + (i % 13 == 0 ? QStringLiteral("\n") : QString());
    QString joined;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = sliceEnd(text, from, 10);
        ASSERT_GT(end, from);
        ASSERT_LE(end - from, 10);
        // A slice may end before a low surrogate only when it is one unit long, as in the last
        // case of the table.
        ASSERT_FALSE(end < text.size() && text[end].isLowSurrogate() && end - from > 1);
        joined += text.mid(from, end - from);
        from = end;
    }
    EXPECT_EQ(joined, text);
}
