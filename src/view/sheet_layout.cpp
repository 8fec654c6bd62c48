#include "view/sheet_layout.h"

#include <algorithm>

namespace view {

namespace {

// Callers pass 1..3; anything else is treated as the nearest of those rather
// than dividing by zero.
int validSheetCount(int sheetCount) { return std::clamp(sheetCount, 1, 3); }

Visibility shownWhen(bool condition) { return condition ? Visibility::Show : Visibility::Hide; }

} // namespace

SheetLayout layoutSheets(int clientHeight, int frameWidth, int sheetCount)
{
    const int n = validSheetCount(sheetCount);
    const int rawHeight = (clientHeight - 86 - 16 * n) / n;
    const int pitch = rawHeight + 16;
    // With two or three sheets the upper full sheet is M1, so slot 0 sits one pitch lower.
    const int firstFullAbove = n / 2;
    const int top0 = firstFullAbove * pitch + 44;

    SheetLayout layout;
    // The tops use the height before its clamp, so a tiny window still keeps
    // the slots in their computed order (overlapping) instead of spreading them.
    layout.sheetHeight = std::max(rawHeight, 1);
    layout.sheetWidth = std::max(frameWidth - 105, 1);
    const int h = layout.sheetHeight;
    const int w = layout.sheetWidth;
    for (int k = -2; k <= 2; ++k) {
        SlotGeometry& g = layout.slots[static_cast<size_t>(slotIndex(k))];
        g.memo = {memoLeft, top0 + k * pitch, w, h};
        g.shadow = {g.memo.left + shadowOffset, g.memo.top + shadowOffset, w, h};
        // Unclamped: a very narrow window gives a label that shows nothing.
        g.dateLabel = {g.memo.left + shadowOffset, g.memo.top + h, w - 14, dateLabelHeight};
    }
    return layout;
}

std::optional<SheetButtonTops> placeSheetButtons(const SheetLayout& layout, int currentSlot,
                                                 int buttonHeight)
{
    if (currentSlot < -1 || currentSlot > 1)
        return std::nullopt;
    const SheetRect& shadow = layout.slots[static_cast<size_t>(slotIndex(currentSlot))].shadow;
    const int bottom = shadow.top + shadow.height;
    return SheetButtonTops{bottom - 3 * buttonHeight, bottom - 2 * buttonHeight,
                           bottom - buttonHeight};
}

SheetVisibility sheetVisibility(int sheetCount, int pageCount, int position)
{
    const int n = validSheetCount(sheetCount);
    const int c = pageCount, p = position;
    SheetVisibility v;
    auto& slot = v.slot;
    slot.fill(Visibility::Keep);
    // Off-screen slots for the sheet count are left as they are.
    if (n >= 2)
        slot[slotIndex(-2)] = shownWhen(p != 1 && p != 2);
    slot[slotIndex(-1)] = shownWhen(p != 1);
    slot[slotIndex(0)] = Visibility::Show;
    slot[slotIndex(1)] = shownWhen(p != c);
    if (n == 3)
        slot[slotIndex(2)] = shownWhen(p != c && p != c - 1);

    v.label = slot;
    // The blank sheet carries no date: hide the label of whichever slot shows it.
    v.label[slotIndex(0)] = Visibility::Show;
    if (c - p == 0)
        v.label[slotIndex(0)] = Visibility::Hide;
    else if (c - p == 1)
        v.label[slotIndex(1)] = Visibility::Hide;
    else if (c - p == 2)
        v.label[slotIndex(2)] = Visibility::Hide;
    return v;
}

HandOver planHandOver(const std::array<bool, slotCount>& shows,
                      const std::function<bool(int from, int to)>& holds)
{
    HandOver h;
    std::array<bool, slotCount> taken{};
    h.from.fill(-1);
    for (int to = 0; to < slotCount; ++to) {
        if (!shows[static_cast<size_t>(to)])
            continue;
        for (int distance = 0; distance < slotCount && h.from[static_cast<size_t>(to)] < 0;
             ++distance) {
            for (const int from : {to + distance, to - distance}) {
                if (from < 0 || from >= slotCount || taken[static_cast<size_t>(from)] ||
                    !holds(from, to))
                    continue;
                h.from[static_cast<size_t>(to)] = from;
                h.reused[static_cast<size_t>(to)] = true;
                taken[static_cast<size_t>(from)] = true;
                break;
            }
        }
    }
    // The rest keep their own document where no other slot took it.
    for (int to = 0; to < slotCount; ++to) {
        if (h.from[static_cast<size_t>(to)] < 0 && !taken[static_cast<size_t>(to)]) {
            h.from[static_cast<size_t>(to)] = to;
            taken[static_cast<size_t>(to)] = true;
        }
    }
    for (int to = 0; to < slotCount; ++to) {
        if (h.from[static_cast<size_t>(to)] >= 0)
            continue;
        int free = 0;
        while (taken[static_cast<size_t>(free)])
            ++free;
        h.from[static_cast<size_t>(to)] = free;
        taken[static_cast<size_t>(free)] = true;
    }
    return h;
}

} // namespace view
