#pragma once
// Pure geometry and visibility of the five sheet slots. Slot index 0..4 stands
// for the offsets -2..+2 (M2, M1, 0, P1, P2).

#include <array>
#include <functional>
#include <optional>

namespace view {

inline constexpr int slotCount = 5;
inline constexpr int slotIndex(int offset) { return offset + 2; }

struct SheetRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const SheetRect&) const = default;
};

struct SlotGeometry {
    SheetRect memo, shadow, dateLabel;
    bool operator==(const SlotGeometry&) const = default;
};

struct SheetLayout {
    int sheetHeight = 0;   // after the clamp
    int sheetWidth = 0;
    std::array<SlotGeometry, slotCount> slots{};
};

inline constexpr int memoLeft = 13;
inline constexpr int shadowOffset = 12;
inline constexpr int dateLabelHeight = 14;
inline constexpr int sheetButtonHeight = 29;
inline constexpr int sheetButtonWidth = 21;

// clientHeight: the window's client height; frameWidth: its outer width.
// A sheetCount outside 1..3 is taken as the nearest of those (here and in
// sheetVisibility).
SheetLayout layoutSheets(int clientHeight, int frameWidth, int sheetCount);

struct SheetButtonTops {
    int camera = 0, print = 0, erase = 0;
    bool operator==(const SheetButtonTops&) const = default;
};
// Tops of the button column flush with the bottom of the current sheet's shadow;
// nothing for a currentSlot outside -1..+1.
std::optional<SheetButtonTops> placeSheetButtons(const SheetLayout& layout, int currentSlot,
                                                 int buttonHeight = sheetButtonHeight);

// What updateSheetVisibility does: per slot, show, hide or leave as it is; and
// per date label the same (labels follow their slot, then the blank sheet's
// label is hidden).
enum class Visibility { Keep, Show, Hide };
struct SheetVisibility {
    std::array<Visibility, slotCount> slot{};
    std::array<Visibility, slotCount> label{};
    bool operator==(const SheetVisibility&) const = default;
};
SheetVisibility sheetVisibility(int sheetCount, int pageCount, int position);

// "n/pageCount".
inline constexpr const char* pageNumberSeparator = "/";

// Which slots loadSheets fills (true), clears (false), or leaves (nullopt).
struct SheetLoadPlan {
    std::array<std::optional<bool>, slotCount> load{};
};
// `isBlank(entry)` tells whether an entry is blank (empty path or outside 1..pageCount).
template <typename IsBlank>
SheetLoadPlan planSheetLoad(int sheetCount, int pageCount, int position, IsBlank isBlank)
{
    SheetLoadPlan plan;
    const int p = position, c = pageCount;
    std::array<bool, slotCount> wants{p > 2, p > 1, true, p < c, p < c - 1};
    if (sheetCount == 1) { wants[0] = false; wants[4] = false; }
    if (sheetCount == 2) { wants[4] = false; }
    for (int k = -2; k <= 2; ++k) {
        const int s = slotIndex(k);
        if (isBlank(p + k))
            plan.load[s] = false;
        else if (wants[s])
            plan.load[s] = true;
    }
    return plan;
}

// Which slot's document each slot takes when the sheets load: a document that
// already holds the text the slot is to show keeps its layout, so a one-page
// step lays out only the sheet that comes into view. `from` is a permutation
// of the slots; `reused[s]` tells that slot s's new document needs no text set.
struct HandOver {
    std::array<int, slotCount> from{};
    std::array<bool, slotCount> reused{};
};
// `shows[s]`: slot s is to show text. `holds(from, to)`: slot `from`'s
// document holds exactly the text slot `to` is to show. Each slot tries its
// own document first, then the nearest.
HandOver planHandOver(const std::array<bool, slotCount>& shows,
                      const std::function<bool(int from, int to)>& holds);

} // namespace view
