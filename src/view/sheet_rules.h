#pragma once
// Rules of one sheet that need no widgets: how much of a memo it takes, the
// order of the checks before its save, when leaving it saves it, the one-page
// step and the delete animation's geometry.

#include <QtGlobal>

#include <functional>

namespace sheetrules {

// Sheets that only peek in take this much of a memo's head.
inline constexpr qint64 peekSheetBytes = 64 * 1024;
// Larger memos show their head first: laying out megabytes of text takes far
// longer than one repaint, and paging must not wait for it.
inline constexpr qint64 wholeMemoBytes = 256 * 1024;
// Larger memos are only ever shown by their head: taking one whole would hold
// the window for seconds and take hundreds of megabytes.
inline constexpr qint64 editableMemoBytes = 8 * 1024 * 1024;

// A sheet that is never edited where it stands: the outer two, and the
// neighbours peeking in around a one-sheet view.
bool lookOnly(int offset, int sheetCount);

struct LoadChoice {
    bool whole = false;      // the memo whole, else its head (peekSheetBytes)
    bool tooLarge = false;   // the user is on a memo that stays a read-only head
    // The memo comes whole, but read off the window's thread: its head shows first.
    bool headFirst = false;
};
// `focused`: the user is on this sheet, so a memo up to the editable limit comes whole.
LoadChoice chooseLoad(bool lookOnly, bool focused, qint64 size);

// What a save point does with one sheet, checked in this order.
enum class SaveStep {
    FinishFilling,   // the rest of a huge memo is going in: put it all in, then look again
    Nothing,         // unmodified, or only the head is on the sheet
    Unmodify,        // every edit undone: the sheet holds what its file holds
    BlankSheet,      // text on the blank sheet: its memo file is (re)made
    OutsideChange,   // the file changed behind the edits: the watch asks first
    Write,
};
struct SaveFacts {
    bool modified = false;
    bool filling = false;
    bool partial = false;
    bool documentModified = false;
    bool blank = false;
};
// `fileChanged` looks at the file; it is asked last, and only when needed.
SaveStep saveStep(const SaveFacts& facts, const std::function<bool()>& fileChanged);

// Leaving a sheet (its focus, or the window) saves it, except a neighbour
// peeking in around a one-sheet view, which the user never edits there.
bool savesOnLeave(int offset, int sheetCount);

// One page towards `direction` (-1 back, +1 towards the newest), kept within 1..pageCount.
int pageStep(int position, int pageCount, int direction);

// The deleted sheet slides left, then the sheets below it move up.
struct DeleteSlide {
    int leftStep = 0;
    int leftFrames = 16;
    int upStep = 0;
    int upFrames = 14;
};
DeleteSlide deleteSlide(int sheetWidth, int sheetHeight);

} // namespace sheetrules
