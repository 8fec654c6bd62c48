/*
 * Table-driven checks of the pure sheet rules: how much of a memo a sheet loads, which stack
 * offsets are look-only, the order of checks before a save, whether leaving a sheet saves,
 * one-page stepping, and the delete slide's steps and frames. Each parameterised table names its
 * rows so a failure points at the case.
 */
#include "view/sheet_rules.h"

#include <gtest/gtest.h>

using namespace sheetrules;

namespace {

struct LoadCase {
    const char* name;
    bool lookOnly;
    bool focused;
    qint64 size;
    bool whole;
    bool tooLarge;
    bool headFirst = false;
};

class LoadTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadTable, TakesAsMuchAsTheSheetNeeds)
{
    const LoadCase& c = GetParam();
    const LoadChoice got = chooseLoad(c.lookOnly, c.focused, c.size);
    EXPECT_EQ(got.whole, c.whole);
    EXPECT_EQ(got.tooLarge, c.tooLarge);
    EXPECT_EQ(got.headFirst, c.headFirst);
}

// The rows pivot on two limits. Up to wholeMemoBytes an editable sheet loads whole. One byte more
// shows only the head unless the sheet is focused. Focused, it loads whole with headFirst up to
// editableMemoBytes, and past that it stays head-only and reports tooLarge. A look-only sheet
// neither loads whole nor reports.
const LoadCase loadCases[] = {
    {"PeekSmall", true, false, 10, false, false},
    {"PeekFocusedHuge", true, true, editableMemoBytes + 1, false, false},
    {"SmallUnfocused", false, false, wholeMemoBytes, true, false},
    {"LargeUnfocusedShowsHead", false, false, wholeMemoBytes + 1, false, false},
    {"LargeFocusedWhole", false, true, editableMemoBytes, true, false, true},
    {"SmallFocusedWholeAtOnce", false, true, wholeMemoBytes, true, false, false},
    {"HugeFocusedStaysHead", false, true, editableMemoBytes + 1, false, true},
    {"HugeUnfocusedSaysNothing", false, false, editableMemoBytes + 1, false, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, LoadTable, ::testing::ValuesIn(loadCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SheetRules, LookOnlySheetsAreTheOuterOnesAndOneSheetNeighbours)
{
    // For stacks of one to three pages, offsets ±2 are always look-only and 0 never is. Offsets ±1
    // are look-only only in a one-page stack.
    for (int count : {1, 2, 3}) {
        EXPECT_TRUE(lookOnly(-2, count));
        EXPECT_TRUE(lookOnly(2, count));
        EXPECT_FALSE(lookOnly(0, count));
        EXPECT_EQ(lookOnly(-1, count), count == 1);
        EXPECT_EQ(lookOnly(1, count), count == 1);
    }
}

struct SaveCase {
    const char* name;
    SaveFacts facts;
    bool fileChanged;
    SaveStep step;
    bool asksFile;
};

class SaveTable : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveTable, ChecksInOrderAndLooksAtTheFileLast)
{
    const SaveCase& c = GetParam();
    bool asked = false;
    const SaveStep got = saveStep(c.facts, [&] {
        asked = true;
        return c.fileChanged;
    });
    EXPECT_EQ(got, c.step);
    // Rows decided before the file check expect asked to stay false, so saveStep must settle every
    // earlier fact before it calls the callback.
    EXPECT_EQ(asked, c.asksFile);
}

// modified, filling, partial, documentModified, blank
const SaveCase saveCases[] = {
    {"Unmodified", {false, false, false, true, false}, true, SaveStep::Nothing, false},
    {"FillingFirst", {true, true, true, true, false}, true, SaveStep::FinishFilling, false},
    {"FillingUnmodified", {false, true, true, false, false}, true, SaveStep::Nothing, false},
    {"HeadOnly", {true, false, true, true, false}, true, SaveStep::Nothing, false},
    {"AllUndone", {true, false, false, false, false}, true, SaveStep::Unmodify, false},
    {"Blank", {true, false, false, true, true}, true, SaveStep::BlankSheet, false},
    {"ChangedOutside", {true, false, false, true, false}, true, SaveStep::OutsideChange, true},
    {"Write", {true, false, false, true, false}, false, SaveStep::Write, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, SaveTable, ::testing::ValuesIn(saveCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SheetRules, LeavingSavesExceptAOneSheetNeighbour)
{
    EXPECT_TRUE(savesOnLeave(0, 1));
    EXPECT_FALSE(savesOnLeave(-1, 1));
    EXPECT_FALSE(savesOnLeave(1, 1));
    EXPECT_TRUE(savesOnLeave(-1, 2));
    EXPECT_TRUE(savesOnLeave(1, 3));
}

TEST(SheetRules, OnePageStepStaysWithinTheStack)
{
    EXPECT_EQ(pageStep(1, 5, -1), 1);
    EXPECT_EQ(pageStep(2, 5, -1), 1);
    EXPECT_EQ(pageStep(4, 5, +1), 5);
    EXPECT_EQ(pageStep(5, 5, +1), 5);
    // pageStep moves one page in the direction of the request's sign and clamps to 1..count, so 3
    // by +3 gives 4 and 5 by +1 stays 5.
    EXPECT_EQ(pageStep(3, 5, +3), 4) << "one page, whatever the size of the request";
    EXPECT_EQ(pageStep(1, 1, +1), 1);
}

TEST(SheetRules, DeleteSlideCoversTheSheetInItsFrames)
{
    const DeleteSlide s = deleteSlide(300, 400);
    // Leftward travel over all frames must cover the width. Upward travel must cover the height
    // less one step. With step 20, a width of 300 needs at least 15 frames. With step 27, 400 − 27
    // = 373 needs at least 14 frames.
    EXPECT_GE(s.leftStep * s.leftFrames, 300);
    EXPECT_GE(s.upStep * s.upFrames, 400 - s.upStep);
    EXPECT_EQ(s.leftStep, 20);
    EXPECT_EQ(s.upStep, 27);
}

} // namespace
