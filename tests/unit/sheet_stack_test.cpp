#include "view/sheet_stack.h"

#include <gtest/gtest.h>

using store::MemoEntry;
using view::PageChangeGate;
using view::SheetStack;

namespace {

SheetStack stackOf(int memos, int position, int currentSlot = 0)
{
    SheetStack s;
    for (int i = 1; i <= memos; ++i)
        s.memos()[i].path = QStringLiteral("/m/%1.txt").arg(i);
    s.resetTo(memos + 1);
    s.goTo(position);
    s.setCurrentSlot(currentSlot);
    return s;
}

} // namespace

TEST(SheetStack, AScanShowsTheBlankSheetAfterTheNewestMemo)
{
    SheetStack s = stackOf(4, 1);
    s.resetTo(5);
    EXPECT_EQ(s.pageCount(), 5);
    EXPECT_EQ(s.position(), 5);
    EXPECT_TRUE(s.isBlankAt(0));
    EXPECT_TRUE(s.isNewMemoSheet(0));
    EXPECT_FALSE(s.isBlankAt(-1));
    EXPECT_TRUE(s.isBlankAt(1));   // past the end
}

struct GoToCase {
    int memos, from, slot, to;
    int position, slotAfter;
};
class SheetStackGoTo : public testing::TestWithParam<GoToCase> {};

TEST_P(SheetStackGoTo, KeepsTheCurrentSheetOnAnEntry)
{
    const GoToCase c = GetParam();
    SheetStack s = stackOf(c.memos, c.from, c.slot);
    s.goTo(c.to);
    EXPECT_EQ(s.position(), c.position);
    EXPECT_EQ(s.currentSlot(), c.slotAfter);
    EXPECT_EQ(s.currentEntry(), c.position + c.slotAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SheetStackGoTo,
    testing::Values(GoToCase{5, 3, 1, 4, 4, 1},     // inside: the slot stays
                    GoToCase{5, 3, 1, 6, 6, 0},     // onto the blank sheet: nothing below it
                    GoToCase{5, 3, -1, 1, 1, 0},    // onto the first memo: nothing above it
                    GoToCase{5, 3, -1, 2, 2, -1},
                    GoToCase{0, 1, 1, 1, 1, 0},     // an empty stack has only the blank sheet
                    GoToCase{5, 3, 0, 99, 6, 0},    // clamped to the stack
                    GoToCase{5, 3, 0, -4, 1, 0}));

TEST(SheetStack, AppendingAMemoFillsTheBlankEntryAndAddsANewOne)
{
    SheetStack s = stackOf(2, 3);
    s.setModified(0, true);
    MemoEntry& added = s.appendMemo(QStringLiteral("/m/new.txt"));
    EXPECT_EQ(added.path, QStringLiteral("/m/new.txt"));
    EXPECT_EQ(s.pageCount(), 4);
    EXPECT_EQ(s.position(), 3);                // the typed sheet stays in view
    EXPECT_FALSE(s.isBlankAt(0));
    EXPECT_TRUE(s.isNewMemoSheet(1));
    EXPECT_TRUE(s.memos()[4].path.isEmpty());
    EXPECT_TRUE(s.modified(0));                // writing the rest is the save's business
}

struct RemoveCase {
    int memos, position, slot;
    int pageCount, positionAfter, slotAfter;
};
class SheetStackRemove : public testing::TestWithParam<RemoveCase> {};

TEST_P(SheetStackRemove, RemovingTheCurrentMemoCorrectsPositionAndSlot)
{
    const RemoveCase c = GetParam();
    SheetStack s = stackOf(c.memos, c.position, c.slot);
    const int removed = s.currentEntry();
    const QString next = s.memos()[removed + 1].path;
    s.removeEntry(removed);
    EXPECT_EQ(s.pageCount(), c.pageCount);
    EXPECT_EQ(s.position(), c.positionAfter);
    s.correctCurrentSlot();
    EXPECT_EQ(s.currentSlot(), c.slotAfter);
    EXPECT_EQ(s.memos()[removed].path, next);   // later entries moved down
}

INSTANTIATE_TEST_SUITE_P(
    Table, SheetStackRemove,
    testing::Values(RemoveCase{5, 3, 0, 5, 3, 0},
                    RemoveCase{5, 5, 0, 5, 5, 0},     // the newest memo: the blank sheet moves up
                    RemoveCase{5, 4, 1, 5, 4, 1},     // the lower sheet now shows the blank sheet
                    RemoveCase{1, 1, 0, 1, 1, 0},     // the only memo
                    RemoveCase{1, 2, -1, 1, 1, 0},    // the only memo as the upper sheet
                    RemoveCase{3, 2, -1, 3, 2, -1}));

TEST(SheetStack, FocusMakesTheSheetCurrentAndLeavingKeepsItCurrent)
{
    SheetStack s = stackOf(5, 3);
    EXPECT_FALSE(s.focusedSlot());
    s.focusEntered(1);
    EXPECT_EQ(s.focusedSlot(), 1);
    EXPECT_EQ(s.currentSlot(), 1);
    EXPECT_EQ(s.currentEntry(), 4);
    s.focusLeft();
    EXPECT_FALSE(s.focusedSlot());
    EXPECT_EQ(s.currentSlot(), 1);
}

TEST(SheetStack, OnlyTheThreeEditableSheetsHoldEdits)
{
    SheetStack s = stackOf(5, 3);
    for (int offset = -2; offset <= 2; ++offset)
        s.setModified(offset, true);
    EXPECT_FALSE(s.modified(-2));
    EXPECT_TRUE(s.modified(-1));
    EXPECT_TRUE(s.modified(0));
    EXPECT_TRUE(s.modified(1));
    EXPECT_FALSE(s.modified(2));
    s.clearModified();
    EXPECT_FALSE(s.modified(-1) || s.modified(0) || s.modified(1));
}

TEST(PageChangeGate, AChangeArrivingInsideOneRunsRightAfterIt)
{
    PageChangeGate gate;
    ASSERT_TRUE(gate.enter());
    EXPECT_FALSE(gate.enter());              // from a message box's loop, say
    EXPECT_TRUE(gate.again(true));           // settled once the first step is done
    EXPECT_FALSE(gate.again(true));          // and only once
    gate.leave();
    EXPECT_TRUE(gate.enter());
}

TEST(PageChangeGate, ARequestForWhatIsAlreadyShownEndsTheLoop)
{
    PageChangeGate gate;
    ASSERT_TRUE(gate.enter());
    EXPECT_FALSE(gate.enter());
    EXPECT_FALSE(gate.again(false));
    EXPECT_FALSE(gate.again(true));          // no request is left
    gate.leave();
}
