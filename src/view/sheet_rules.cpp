#include "view/sheet_rules.h"

#include <algorithm>

namespace sheetrules {

bool lookOnly(int offset, int sheetCount)
{
    const bool editable = offset >= -1 && offset <= 1;
    return !editable || (sheetCount == 1 && offset != 0);
}

LoadChoice chooseLoad(bool lookOnly, bool focused, qint64 size)
{
    LoadChoice c;
    if (lookOnly)
        return c;
    c.whole = size <= editableMemoBytes && (focused || size <= wholeMemoBytes);
    c.tooLarge = focused && size > editableMemoBytes;
    c.headFirst = c.whole && size > wholeMemoBytes;
    return c;
}

SaveStep saveStep(const SaveFacts& f, const std::function<bool()>& fileChanged)
{
    // Edits made while the rest of the memo was going in: all of it goes in first.
    if (f.modified && f.filling)
        return SaveStep::FinishFilling;
    // Only the head is on the sheet: writing it would cut the memo short.
    if (!f.modified || f.partial)
        return SaveStep::Nothing;
    if (!f.documentModified)
        return SaveStep::Unmodify;
    if (f.blank)
        return SaveStep::BlankSheet;
    if (fileChanged())
        return SaveStep::OutsideChange;
    return SaveStep::Write;
}

bool savesOnLeave(int offset, int sheetCount)
{
    return offset == 0 || sheetCount != 1;
}

int pageStep(int position, int pageCount, int direction)
{
    return std::clamp(position + (direction < 0 ? -1 : direction > 0 ? 1 : 0), 1,
                      std::max(1, pageCount));
}

DeleteSlide deleteSlide(int sheetWidth, int sheetHeight)
{
    DeleteSlide s;
    s.leftStep = (sheetWidth + 13) / 15;
    s.upStep = (sheetHeight + 16) / 15;
    return s;
}

} // namespace sheetrules
