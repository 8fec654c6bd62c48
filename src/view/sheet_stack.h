#pragma once
// The stack of memo sheets as the window pages through it: the memo list, the
// position shown, which of M1, 0, P1 is current and which holds the focus, and
// which of them hold edits not yet written.

#include "store/memo_list.h"

#include <array>
#include <optional>

namespace view {

class SheetStack {
public:
    store::MemoList& memos() { return memos_; }
    const store::MemoList& memos() const { return memos_; }
    int pageCount() const { return pageCount_; }
    int position() const { return position_; }
    int currentSlot() const { return currentSlot_; }
    std::optional<int> focusedSlot() const { return focusedSlot_; }

    // After a scan of `pageCount` - 1 memos: the blank sheet is in view.
    void resetTo(int pageCount);
    // After a rescan that found the current memo again at `position` + `currentSlot`.
    void relist(int pageCount, int position, int currentSlot);

    // The entry slot `offset` (-2..+2) shows, and whether it is the blank sheet.
    int entryAt(int offset) const { return position_ + offset; }
    int currentEntry() const { return position_ + currentSlot_; }
    bool isBlankAt(int offset) const { return memos_.isBlank(entryAt(offset), pageCount_); }
    // The last sheet of the stack, where typing starts a new memo.
    bool isNewMemoSheet(int offset) const { return entryAt(offset) == pageCount_; }

    // Edits of M1, 0 and P1 (offsets -1..+1); other offsets hold none.
    bool modified(int offset) const;
    void setModified(int offset, bool on);
    void clearModified() { modified_ = {}; }

    // M1, 0 or P1 shows only the head of its memo (a huge one, until the user
    // goes to that sheet); such a sheet is never saved over its file.
    bool partial(int offset) const;
    void setPartial(int offset, bool on);

    // M1, 0 or P1 shows a memo whose bytes a save would change (bytes CP932
    // cannot read, a NUL): it stays read-only until the user agrees to convert it.
    bool guarded(int offset) const;
    void setGuarded(int offset, bool on);

    // Shows `position` (1..pageCount) and keeps the current sheet on an entry.
    void goTo(int position);
    void setCurrentSlot(int offset) { currentSlot_ = offset; }
    // The current sheet must show an entry of the list after the ends moved.
    void correctCurrentSlot();

    void focusEntered(int offset);
    void focusLeft() { focusedSlot_.reset(); }

    // The blank entry becomes the memo at `path`; a new blank entry follows it.
    // Returns that memo's entry.
    store::MemoEntry& appendMemo(const QString& path);
    // Removes entry `entry` (1..pageCount-1); the position follows a shrunken end.
    // The current slot is left for correctCurrentSlot().
    void removeEntry(int entry);

private:
    store::MemoList memos_;
    int pageCount_ = 1;
    int position_ = 1;
    int currentSlot_ = 0;
    std::optional<int> focusedSlot_;
    std::array<bool, 3> modified_{};   // M1, 0, P1
    std::array<bool, 3> partial_{};
    std::array<bool, 3> guarded_{};
};

// A page change runs to its end before the next begins: a slider change that
// arrives inside one (from a message box's loop or an animation) is settled
// right after it, never in the middle.
class PageChangeGate {
public:
    // False while a change is running; the request is then remembered.
    bool enter();
    // After one step: true when a request came in meanwhile that still differs
    // from what is shown.
    bool again(bool sliderDiffers);
    void leave() { running_ = false; }
    bool running() const { return running_; }

private:
    bool running_ = false;
    bool pending_ = false;
};

} // namespace view
