/*
 * Moves a saved window rectangle onto one available screen area. keepOnScreen scores each area by
 * the product of its horizontal and vertical overlap with the window, then fits each axis
 * separately into the winning area. The arithmetic runs in 64 bits and is narrowed back only after
 * fitting.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <cstdint>

namespace app {

namespace {

// Saved values are any 32-bit numbers, so the arithmetic is done in 64 bits.
struct Span {
    std::int64_t start, length;
};

std::int64_t overlap(Span a, Span b)
{
    const std::int64_t from = std::max(a.start, b.start);
    const std::int64_t to = std::min(a.start + a.length, b.start + b.length);
    // Spans that do not meet give a negative difference, clamped to 0; e.g. window 100..300
    // against area 250..500 shares 50.
    return std::max<std::int64_t>(0, to - from);
}

// Length at most the area's; start moved into the area as little as possible.
Span fit(Span window, Span area)
{
    const std::int64_t length =
        std::clamp<std::int64_t>(window.length, 1, std::max<std::int64_t>(1, area.length));
    // Furthest start that keeps the window's end inside the area; e.g. area 0..1920 with length
    // 800 gives 1120. The max pins the start to area.start when the area is empty or negative.
    const std::int64_t last = std::max(area.start, area.start + area.length - length);
    return {std::clamp(window.start, area.start, last), length};
}

} // namespace

WindowRect keepOnScreen(const WindowRect& saved, const QList<QRect>& availableAreas)
{
    if (saved.height == 0 || availableAreas.isEmpty())
        return saved;
    const Span horizontal{saved.left, saved.width};
    const Span vertical{saved.top, saved.height};
    const QRect* best = &availableAreas.front();
    // Starting at 0 with a strict greater-than, a window touching no area keeps the first area,
    // and a tie keeps the earlier one.
    std::int64_t bestShared = 0;
    for (const QRect& area : availableAreas) {
        const std::int64_t shared = overlap(horizontal, {area.left(), area.width()}) *
                                    overlap(vertical, {area.top(), area.height()});
        if (shared > bestShared) {
            bestShared = shared;
            best = &area;
        }
    }
    const Span x = fit(horizontal, {best->left(), best->width()});
    const Span y = fit(vertical, {best->top(), best->height()});
    WindowRect placed;
    placed.left = static_cast<std::int32_t>(x.start);
    placed.width = static_cast<std::int32_t>(x.length);
    placed.top = static_cast<std::int32_t>(y.start);
    placed.height = static_cast<std::int32_t>(y.length);
    return placed;
}

} // namespace app
