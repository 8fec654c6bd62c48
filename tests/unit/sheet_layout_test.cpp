// Geometry, visibility and load plan of the five sheet slots.

#include "view/sheet_layout.h"

#include <gtest/gtest.h>

#include <string>

using view::HandOver;
using view::SheetButtonTops;
using view::SheetLayout;
using view::SheetLoadPlan;
using view::SheetRect;
using view::SheetVisibility;
using view::SlotGeometry;
using view::Visibility;
using view::layoutSheets;
using view::placeSheetButtons;
using view::planHandOver;
using view::planSheetLoad;
using view::sheetVisibility;
using view::slotCount;

namespace {

using Tops = std::array<int, slotCount>;   // memo tops, M2..P2

Tops memoTops(const SheetLayout& l)
{
    Tops t{};
    for (size_t s = 0; s < slotCount; ++s)
        t[s] = l.slots[s].memo.top;
    return t;
}

// Every slot: memo at left 13 with the sheet size, shadow 12 px right and
// down, label on the shadow strip right under the memo.
void expectSlotsFollowTheirMemo(const SheetLayout& l, const Tops& tops, int h, int w, int labelWidth)
{
    for (size_t s = 0; s < slotCount; ++s) {
        SCOPED_TRACE("slot " + std::to_string(s));
        const SlotGeometry& g = l.slots[s];
        EXPECT_EQ(g.memo, (SheetRect{13, tops[s], w, h}));
        EXPECT_EQ(g.shadow, (SheetRect{25, tops[s] + 12, w, h}));
        EXPECT_EQ(g.dateLabel, (SheetRect{25, tops[s] + h, labelWidth, 14}));
    }
}

struct LayoutCase {
    int clientHeight, frameWidth, sheetCount;
    int height, width, labelWidth;
    Tops tops;
};

std::string caseName(const LayoutCase& c)
{
    return "ch" + std::to_string(c.clientHeight) + "_fw" + std::to_string(c.frameWidth) + "_n" +
           std::to_string(c.sheetCount);
}

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, PlacesAllFiveSlots)
{
    const LayoutCase& c = GetParam();
    const SheetLayout l = layoutSheets(c.clientHeight, c.frameWidth, c.sheetCount);
    EXPECT_EQ(l.sheetHeight, c.height);
    EXPECT_EQ(l.sheetWidth, c.width);
    EXPECT_EQ(memoTops(l), c.tops);
    expectSlotsFollowTheirMemo(l, c.tops, c.height, c.width, c.labelWidth);
}

// A 485-row, 447-column window, to the pixel.
INSTANTIATE_TEST_SUITE_P(
    WorkedExample, Layout,
    testing::Values(LayoutCase{485, 447, 1, 383, 342, 328, {-754, -355, 44, 443, 842}},
                    LayoutCase{485, 447, 2, 183, 342, 328, {-155, 44, 243, 442, 641}},
                    LayoutCase{485, 447, 3, 117, 342, 328, {-89, 44, 177, 310, 443}}),
    [](const auto& test) { return caseName(test.param); });

// Too short a window: the tops come from the unclamped (zero or negative)
// height, which is truncated toward zero; only then is the height clamped.
INSTANTIATE_TEST_SUITE_P(
    TinyHeight, Layout,
    testing::Values(
        // (137 - 86 - 48) / 3 = 1: the smallest height that needs no clamp.
        LayoutCase{137, 447, 3, 1, 342, 328, {27, 44, 61, 78, 95}},
        // (136 - 86 - 48) / 3 = 0
        LayoutCase{136, 447, 3, 1, 342, 328, {28, 44, 60, 76, 92}},
        // -34 / 3 = -11 (not -12)
        LayoutCase{100, 447, 3, 1, 342, 328, {39, 44, 49, 54, 59}},
        // -18 / 2 = -9
        LayoutCase{100, 447, 2, 1, 342, 328, {37, 44, 51, 58, 65}},
        // -12: the pitch shrinks to 4 and the sheets overlap
        LayoutCase{90, 447, 1, 1, 342, 328, {36, 40, 44, 48, 52}},
        // -1 / 2 = 0 (not -1)
        LayoutCase{117, 447, 2, 1, 342, 328, {28, 44, 60, 76, 92}},
        // -102: the pitch turns negative and the slots swap sides
        LayoutCase{0, 447, 1, 1, 342, 328, {216, 130, 44, -42, -128}}),
    [](const auto& test) { return caseName(test.param); });

// Narrow windows: the width is clamped to 1, the label width is not.
INSTANTIATE_TEST_SUITE_P(
    NarrowWidth, Layout,
    testing::Values(LayoutCase{485, 120, 1, 383, 15, 1, {-754, -355, 44, 443, 842}},
                    LayoutCase{485, 119, 1, 383, 14, 0, {-754, -355, 44, 443, 842}},
                    LayoutCase{485, 107, 1, 383, 2, -12, {-754, -355, 44, 443, 842}},
                    LayoutCase{485, 106, 1, 383, 1, -13, {-754, -355, 44, 443, 842}},
                    LayoutCase{485, 105, 1, 383, 1, -13, {-754, -355, 44, 443, 842}},
                    LayoutCase{485, 0, 1, 383, 1, -13, {-754, -355, 44, 443, 842}}),
    [](const auto& test) { return caseName(test.param); });

TEST(Layout, SheetCountOutsideOneToThreeIsTakenAsTheNearest)
{
    EXPECT_EQ(memoTops(layoutSheets(485, 447, 0)), memoTops(layoutSheets(485, 447, 1)));
    EXPECT_EQ(memoTops(layoutSheets(485, 447, 4)), memoTops(layoutSheets(485, 447, 3)));
}

struct ButtonCase {
    int currentSlot;
    int buttonHeight;
    SheetButtonTops tops;
};

class SheetButtons : public testing::TestWithParam<ButtonCase> {};

// With three sheets in the worked-example window the shadows of M1, 0 and P1
// end at 56 + 117, 189 + 117 and 322 + 117.
TEST_P(SheetButtons, ColumnEndsFlushWithTheCurrentSheetsShadow)
{
    const ButtonCase& c = GetParam();
    const SheetLayout l = layoutSheets(485, 447, 3);
    const auto tops = placeSheetButtons(l, c.currentSlot, c.buttonHeight);
    ASSERT_TRUE(tops.has_value());
    EXPECT_EQ(*tops, c.tops);
}

INSTANTIATE_TEST_SUITE_P(Table, SheetButtons,
                         testing::Values(ButtonCase{-1, 29, {86, 115, 144}},
                                         ButtonCase{0, 29, {219, 248, 277}},
                                         ButtonCase{1, 29, {352, 381, 410}},
                                         ButtonCase{1, 20, {379, 399, 419}}));

TEST(SheetButtons, NoPlacementForASlotOutsideTheCurrentRange)
{
    const SheetLayout l = layoutSheets(485, 447, 3);
    for (int slot : {-2, 2, 99, -99})
        EXPECT_FALSE(placeSheetButtons(l, slot).has_value()) << slot;
}

// 'K' keep, 'S' show, 'H' hide, for M2, M1, 0, P1, P2.
std::array<Visibility, slotCount> parse(const char* s)
{
    std::array<Visibility, slotCount> v{};
    for (size_t i = 0; i < slotCount; ++i)
        v[i] = s[i] == 'S' ? Visibility::Show : s[i] == 'H' ? Visibility::Hide : Visibility::Keep;
    return v;
}

struct VisibilityCase {
    int sheetCount, pageCount, position;
    const char* slots;
    const char* labels;
};

class Visible : public testing::TestWithParam<VisibilityCase> {};

TEST_P(Visible, SlotsAndLabelsForThePosition)
{
    const VisibilityCase& c = GetParam();
    const SheetVisibility v = sheetVisibility(c.sheetCount, c.pageCount, c.position);
    EXPECT_EQ(v.slot, parse(c.slots)) << "slots, expected " << c.slots;
    EXPECT_EQ(v.label, parse(c.labels)) << "labels, expected " << c.labels;
}

std::string visibilityName(const VisibilityCase& c)
{
    return "n" + std::to_string(c.sheetCount) + "_c" + std::to_string(c.pageCount) + "_p" +
           std::to_string(c.position);
}

INSTANTIATE_TEST_SUITE_P(
    OneSheet, Visible,
    testing::Values(VisibilityCase{1, 10, 1, "KHSSK", "KHSSK"},
                    VisibilityCase{1, 10, 2, "KSSSK", "KSSSK"},
                    // The label step reaches P2 even where the slot is left alone.
                    VisibilityCase{1, 10, 8, "KSSSK", "KSSSH"},
                    VisibilityCase{1, 10, 9, "KSSSK", "KSSHK"},
                    VisibilityCase{1, 10, 10, "KSSHK", "KSHHK"},
                    VisibilityCase{1, 1, 1, "KHSHK", "KHHHK"}),
    [](const auto& test) { return visibilityName(test.param); });

INSTANTIATE_TEST_SUITE_P(
    TwoSheets, Visible,
    testing::Values(VisibilityCase{2, 10, 1, "HHSSK", "HHSSK"},
                    VisibilityCase{2, 10, 2, "HSSSK", "HSSSK"},
                    VisibilityCase{2, 10, 8, "SSSSK", "SSSSH"},
                    VisibilityCase{2, 10, 9, "SSSSK", "SSSHK"},
                    VisibilityCase{2, 10, 10, "SSSHK", "SSHHK"},
                    VisibilityCase{2, 1, 1, "HHSHK", "HHHHK"}),
    [](const auto& test) { return visibilityName(test.param); });

INSTANTIATE_TEST_SUITE_P(
    ThreeSheets, Visible,
    testing::Values(VisibilityCase{3, 10, 1, "HHSSS", "HHSSS"},
                    VisibilityCase{3, 10, 2, "HSSSS", "HSSSS"},
                    VisibilityCase{3, 10, 8, "SSSSS", "SSSSH"},
                    VisibilityCase{3, 10, 9, "SSSSH", "SSSHH"},
                    VisibilityCase{3, 10, 10, "SSSHH", "SSHHH"},
                    VisibilityCase{3, 1, 1, "HHSHH", "HHHHH"},
                    // Short lists where the ends meet.
                    VisibilityCase{3, 2, 1, "HHSSH", "HHSHH"},
                    VisibilityCase{3, 3, 2, "HSSSH", "HSSHH"}),
    [](const auto& test) { return visibilityName(test.param); });

// 'L' load, 'C' clear, '-' leave, for M2, M1, 0, P1, P2.
std::string describe(const SheetLoadPlan& plan)
{
    std::string s;
    for (const auto& load : plan.load)
        s += !load ? '-' : *load ? 'L' : 'C';
    return s;
}

struct LoadCase {
    int sheetCount, pageCount, position;
    const char* plan;
};

class LoadPlan : public testing::TestWithParam<LoadCase> {};

// Entries 1..pageCount-1 are memos; pageCount is the blank sheet and anything
// outside the list is blank too.
TEST_P(LoadPlan, FillsClearsOrLeavesEachSlot)
{
    const LoadCase& c = GetParam();
    const auto isBlank = [&](int entry) { return entry < 1 || entry >= c.pageCount; };
    EXPECT_EQ(describe(planSheetLoad(c.sheetCount, c.pageCount, c.position, isBlank)), c.plan);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadPlan,
    testing::Values(LoadCase{1, 10, 1, "CCLL-"}, LoadCase{1, 10, 5, "-LLL-"},
                    LoadCase{1, 10, 9, "-LLCC"}, LoadCase{1, 10, 10, "-LCCC"},
                    LoadCase{1, 1, 1, "CCCCC"},
                    LoadCase{2, 10, 1, "CCLL-"}, LoadCase{2, 10, 5, "LLLL-"},
                    LoadCase{2, 10, 9, "LLLCC"}, LoadCase{2, 10, 10, "LLCCC"},
                    LoadCase{2, 1, 1, "CCCCC"},
                    LoadCase{3, 10, 1, "CCLLL"}, LoadCase{3, 10, 5, "LLLLL"},
                    LoadCase{3, 10, 9, "LLLCC"}, LoadCase{3, 10, 10, "LLCCC"},
                    LoadCase{3, 1, 1, "CCCCC"}),
    [](const auto& test) {
        return "n" + std::to_string(test.param.sheetCount) + "_c" +
               std::to_string(test.param.pageCount) + "_p" + std::to_string(test.param.position);
    });

TEST(LoadPlan, BlankEntryInsideTheListIsClearedEvenWhereItWouldBeLoaded)
{
    const auto plan = planSheetLoad(3, 10, 5, [](int entry) { return entry == 6 || entry >= 10; });
    EXPECT_EQ(describe(plan), "LLLCL");
}

} // namespace

namespace {

struct HandOverCase {
    const char* before;   // the text each slot's document holds ('-': none)
    const char* after;    // the text each slot is to show ('-': none)
    const char* from;     // whose document each slot takes
    const char* reused;   // 'R' where that document already holds the text
};

class HandOverPlan : public testing::TestWithParam<HandOverCase> {};

TEST_P(HandOverPlan, TakesTheDocumentThatHoldsTheTextAndHandsTheRestRound)
{
    const HandOverCase& c = GetParam();
    std::array<bool, slotCount> shows{};
    for (int s = 0; s < slotCount; ++s)
        shows[static_cast<size_t>(s)] = c.after[s] != '-';
    const auto holds = [&](int from, int to) {
        return c.before[from] != '-' && c.before[from] == c.after[to];
    };
    const HandOver h = planHandOver(shows, holds);
    std::string from, reused;
    for (int s = 0; s < slotCount; ++s) {
        from += static_cast<char>('0' + h.from[static_cast<size_t>(s)]);
        reused += h.reused[static_cast<size_t>(s)] ? 'R' : '-';
    }
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(reused, c.reused);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandOverPlan,
    testing::Values(HandOverCase{"ABCDE", "BCDEF", "12340", "RRRR-"},    // one page on
                    HandOverCase{"ABCDE", "ZABCD", "40123", "-RRRR"},    // one page back
                    HandOverCase{"ABCDE", "ABCDE", "01234", "RRRRR"},    // the same page again
                    HandOverCase{"ABCDE", "VWXYZ", "01234", "-----"},    // a jump
                    HandOverCase{"--ABC", "-ABCD", "02341", "-RRR-"},    // on from the first page
                    HandOverCase{"AABCD", "AAB--", "01234", "RRR--"},    // the same text twice
                    HandOverCase{"ABCDE", "CDE--", "23401", "RRR--"}));  // two pages on

} // namespace
