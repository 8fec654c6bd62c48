/*
 * Paging state of the sheet stack: page count, position, current and focused slot. The modified,
 * partial and guarded flags of offsets -1..+1 are stored at index offset + 1. PageChangeGate runs
 * one page change at a time: enter refuses while a change runs and records the request, again says
 * whether that request still needs a step, and leave ends the run.
 */
#include "view/sheet_stack.h"

#include "view/paging_rules.h"

#include <algorithm>

using store::MemoEntry;

namespace view {

void SheetStack::resetTo(int pageCount)
{
    pageCount_ = pageCount;
    position_ = pageCount;
}

void SheetStack::relist(int pageCount, int position, int currentSlot)
{
    pageCount_ = pageCount;
    position_ = position;
    currentSlot_ = currentSlot;
}

bool SheetStack::modified(int offset) const
{
    // Offsets outside -1..+1 read false, and the setters ignore them.
    return offset >= -1 && offset <= 1 && modified_[static_cast<size_t>(offset + 1)];
}

void SheetStack::setModified(int offset, bool on)
{
    if (offset >= -1 && offset <= 1)
        modified_[static_cast<size_t>(offset + 1)] = on;
}

bool SheetStack::partial(int offset) const
{
    return offset >= -1 && offset <= 1 && partial_[static_cast<size_t>(offset + 1)];
}

void SheetStack::setPartial(int offset, bool on)
{
    if (offset >= -1 && offset <= 1)
        partial_[static_cast<size_t>(offset + 1)] = on;
}

bool SheetStack::guarded(int offset) const
{
    return offset >= -1 && offset <= 1 && guarded_[static_cast<size_t>(offset + 1)];
}

void SheetStack::setGuarded(int offset, bool on)
{
    if (offset >= -1 && offset <= 1)
        guarded_[static_cast<size_t>(offset + 1)] = on;
}

void SheetStack::goTo(int position)
{
    position_ = std::clamp(position, 1, pageCount_);
    correctCurrentSlot();
}

void SheetStack::correctCurrentSlot()
{
    currentSlot_ = view::correctCurrentSlot(currentSlot_, position_, pageCount_);
}

void SheetStack::focusEntered(int offset)
{
    currentSlot_ = offset;
    focusedSlot_ = offset;
}

MemoEntry& SheetStack::appendMemo(const QString& path)
{
    // The blank entry at index pageCount becomes the memo, and a fresh blank entry is written at
    // the new pageCount.
    MemoEntry& entry = memos_[pageCount_];
    entry = MemoEntry{};
    entry.path = path;
    ++pageCount_;
    memos_[pageCount_] = MemoEntry{};
    return entry;
}

void SheetStack::removeEntry(int entry)
{
    pageCount_ = memos_.removeEntry(entry, pageCount_);
    if (pageCount_ < position_)
        position_ = pageCount_;
}

bool PageChangeGate::enter()
{
    if (running_) {
        pending_ = true;
        return false;
    }
    running_ = true;
    pending_ = false;
    return true;
}

bool PageChangeGate::again(bool sliderDiffers)
{
    // A request counts only if it came in during the run and the slider still differs from the
    // shown page. The pending mark is cleared either way.
    const bool more = pending_ && sliderDiffers;
    pending_ = false;
    return more;
}

} // namespace view
