/*
 * Places printed lines on pages from one measured line height and converts point sizes to device
 * pixels, using plain arithmetic only.
 */
#include "output/print_pagination.h"

#include <algorithm>

namespace output {

QString lineHeightSample()
{
    return QStringLiteral("W");
}

PrintPlan paginatePrint(int lineCount, int printableHeight, const TextMeasure& measure)
{
    PrintPlan plan;
    // A surface that reports no height for text would stack every line on one spot.
    plan.lineHeight = std::max(1, measure.textHeight(lineHeightSample()));
    plan.linesPerPage = std::max(1, printableHeight / plan.lineHeight);
    const int count = std::max(0, lineCount);
    plan.pages.emplace_back();
    for (int i = 0; i < count; ++i) {
        const int k = i % plan.linesPerPage;
        if (k == 0 && i > 0)
            plan.pages.emplace_back();
        plan.pages.back().push_back({i, printLeftOffset, k * plan.lineHeight});
    }
    return plan;
}

int printFontPixelSize(int points, int dotsPerInch)
{
    const long long scaled = static_cast<long long>(points) * dotsPerInch;
    // Rounds to the nearest pixel: 10 pt at 300 dpi is 3000, and (3000 + 36) / 72 gives 42.
    const long long rounded = scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72;
    return static_cast<int>(std::clamp<long long>(rounded, 1, 1 << 20));
}

} // namespace output
