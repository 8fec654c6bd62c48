// Where the lines of a printout go: lines per page, page breaks, coordinates.
#include "output/print_pagination.h"

#include <gtest/gtest.h>

using output::PrintPlan;
using output::PrintedLine;
using output::TextMeasure;
using output::paginatePrint;
using output::printFontPixelSize;

namespace {

// Gives every text the same height and records each text it is asked about. asked is mutable
// because textHeight is const.
class FixedMeasure final : public TextMeasure {
public:
    explicit FixedMeasure(int height) : height_(height) {}
    int textHeight(const QString& text) const override
    {
        asked.push_back(text);
        return height_;
    }
    mutable std::vector<QString> asked;

private:
    int height_;
};

struct PageCase {
    const char* name;
    int lineCount;
    int printableHeight;
    int measuredHeight;
    int linesPerPage;
    std::vector<int> pageSizes;
};

class Pagination : public testing::TestWithParam<PageCase> {};

TEST_P(Pagination, SplitsLinesIntoPagesOneLineHeightApart)
{
    const PageCase& c = GetParam();
    const FixedMeasure measure(c.measuredHeight);
    const PrintPlan plan = paginatePrint(c.lineCount, c.printableHeight, measure);

    // The pagination measures exactly once, with the sample "W", whatever the number of lines.
    ASSERT_EQ(measure.asked, std::vector<QString>{QStringLiteral("W")});
    EXPECT_EQ(plan.linesPerPage, c.linesPerPage);
    std::vector<int> sizes;
    for (const auto& page : plan.pages)
        sizes.push_back(static_cast<int>(page.size()));
    EXPECT_EQ(sizes, c.pageSizes);

    int next = 0;
    for (const auto& page : plan.pages) {
        for (size_t k = 0; k < page.size(); ++k) {
            // Lines are numbered across pages without gaps. Each starts at x 20, and its y is its
            // place on the page times the line height.
            EXPECT_EQ(page[k], (PrintedLine{next, 20, static_cast<int>(k) * plan.lineHeight}));
            ++next;
        }
    }
    EXPECT_EQ(next, c.lineCount);
}

// Lines per page is the printable height divided by the line height, rounded down, with at least
// 1. For example 39/10 gives 3, so 7 lines give 3, 3, 1. A height of 9 gives 0, raised to 1. A
// measured height of 0 counts as 1 pixel, so 3/1 gives 3. No lines still make one empty page.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pagination,
    testing::Values(
        PageCase{"EmptySheetIsOneEmptyPage", 0, 100, 10, 10, {0}},
        PageCase{"ExactlyOnePageFull", 10, 100, 10, 10, {10}},
        PageCase{"OneMoreLineStartsSecondPage", 11, 100, 10, 10, {10, 1}},
        PageCase{"RemainderOfHeightIsDropped", 7, 39, 10, 3, {3, 3, 1}},
        PageCase{"SeveralFullPages", 9, 30, 10, 3, {3, 3, 3}},
        PageCase{"AreaLowerThanOneLineTakesOneLinePerPage", 3, 9, 10, 1, {1, 1, 1}},
        PageCase{"AreaWithoutHeightTakesOneLinePerPage", 2, 0, 10, 1, {1, 1}},
        PageCase{"TextWithoutHeightCountsAsOnePixel", 4, 3, 0, 3, {3, 1}}),
    [](const testing::TestParamInfo<PageCase>& tc) { return std::string(tc.param.name); });

TEST(Pagination, LineHeightIsTheMeasuredSample)
{
    const PrintPlan plan = paginatePrint(3, 1000, FixedMeasure(37));
    EXPECT_EQ(plan.lineHeight, 37);
    // 1000/37 = 27 lines fit; the third line's y is 2 × 37 = 74.
    EXPECT_EQ(plan.linesPerPage, 27);
    ASSERT_EQ(plan.pages.size(), 1u);
    EXPECT_EQ(plan.pages[0].back().y, 74);
}

struct FontCase {
    int points;
    int dpi;
    int pixels;
};

class PrintFontSize : public testing::TestWithParam<FontCase> {};

TEST_P(PrintFontSize, ScalesPointsToTheSurfaceResolution)
{
    const FontCase& c = GetParam();
    EXPECT_EQ(printFontPixelSize(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
}

// Pixels are points × dpi / 72, rounded half up, with at least 1. For example 10 × 1200 / 72 =
// 166.67 gives 167, and 9 × 100 / 72 = 12.5 gives 13.
INSTANTIATE_TEST_SUITE_P(Cases, PrintFontSize,
                         testing::Values(FontCase{12, 72, 12},     // one pixel a point
                                         FontCase{9, 96, 12},      // exact
                                         FontCase{10, 96, 13},     // 13.33 rounds down
                                         FontCase{11, 96, 15},     // 14.67 rounds up
                                         FontCase{9, 100, 13},     // 12.5: halves go up
                                         FontCase{10, 1200, 167},  // a high-resolution printer
                                         FontCase{20, 600, 167},
                                         FontCase{6, 600, 50},
                                         FontCase{0, 96, 1}));     // never a zero-size font

}  // namespace
