#pragma once
// The watch for what other programs do to the memo folder while the window is
// open: what one run has to do, decided from what it finds. The window carries
// out the plan (saving, rescanning, reloading); questions go through `Ask`.

#include "platform/file_ops.h"
#include "platform/prompter.h"
#include "store/creation_index.h"
#include "store/memo_list.h"

#include <QHash>

#include <functional>
#include <optional>

namespace changewatch {

// The change watch's look at the memo folder. Keeps lastSeenFileCount between calls.
class MemoFolderCheck {
public:
    enum class Outcome { Unchanged, Changed, ChangedOverCapacity };
    // Changed when the *.txt count differs from the last call (over capacity when
    // that count is maxMemoFiles or more), or when a listed file's path is missing
    // from `list` or its times differ. Linear in the number of memos. With an
    // `index`, a file's creation time is the earliest the index knows for it,
    // as the list holds it.
    Outcome check(const QString& memoFolder, const store::MemoList& list, int pageCount,
                  const store::CreationIndex* index = nullptr);
    int lastSeenFileCount() const { return lastSeenFileCount_; }
    // The program made a memo file itself: one more is no outside change.
    // Before the first check there is nothing to add to.
    void ownFileAdded();
    // The program deleted a memo file itself: one fewer is no outside change,
    // and a file another program added meanwhile still changes the count.
    void ownFileRemoved();
    // The program listed the folder afresh and now holds `files` of them.
    // At the memo limit the count stays the check's own (listing stops there).
    void listed(int files);

private:
    int lastSeenFileCount_ = 0;
};

// The file of a sheet with unsaved edits, against the times last seen for it.
enum class EditedFile { Unchanged, Missing, TimesUnreadable, Overwritten };

// From what the file system said: whether the file exists, whether its times
// could be read, and those times (creation already settled through the index).
// Times that could not be read when the file was listed either are no change.
EditedFile classifyEditedFile(bool exists, bool timesRead, const store::MemoEntry& seen,
                              filetimes::LocalFileTime created, filetimes::LocalFileTime updated);

// Looks at `seen`'s file now.
EditedFile examineEditedFile(const store::MemoEntry& seen, const store::CreationIndex& index,
                             platform::FileOps& ops = platform::realFileOps());

// The questions about edits whose file changed behind them. A deleted file
// asks once; an overwritten one asks until one of its two Yes answers.
class ConflictQuestions {
public:
    explicit ConflictQuestions(EditedFile file);
    // The question to ask now; none once settled.
    std::optional<platform::Prompt> question() const { return asking_; }
    void answer(platform::Answer a);
    // The file is not what was last seen (so the list must be rebuilt).
    bool changed() const { return file_ != EditedFile::Unchanged; }
    // The user chose to drop the edits.
    bool discard() const { return discard_; }

private:
    EditedFile file_;
    std::optional<platform::Prompt> asking_;
    bool discard_ = false;
};

using Ask = std::function<platform::Answer(platform::Prompt)>;

struct Resolution {
    bool changed = false;
    bool discard = false;
};
// Asks the questions for `file` through `ask` until they are settled.
Resolution resolve(EditedFile file, const Ask& ask);

// What the window is doing when a run is due.
struct RunState {
    bool questionOpen = false;   // a question or message of the program is on screen
    bool running = false;        // another run is under way
    bool settingsOpen = false;   // the settings panel is open
    bool pageChanging = false;   // a page change is under way
    bool away = false;           // the window is closing, hidden or not shown yet
    bool atBlank = false;        // the blank sheet is current
    bool editedModified = false; // the examined sheet holds unsaved edits
};

enum class FirstStep { Defer, ExamineEditedFile, CheckFolder };
// A timer tick waits while anything is on screen or under way. A run asked
// for by a save (which may be part of a page change or the close) waits only
// for an open question or another run.
FirstStep firstStep(const RunState& s, bool forSave);

struct Plan {
    bool deferred = false;
    bool capacityMessage = false; // the folder reached the memo limit
    bool reload = false;          // save, rescan, sort, find the memo again, reload
    bool editedChanged = false;   // the examined sheet's file changed; the user has settled it
    bool discardEdited = false;   // the examined sheet's edits are dropped, not saved
    // The folder check found every file as the list holds it: the folder's
    // stamp from just before it looked, and the wall clock then (seconds).
    std::optional<filetimes::PathStamp> folderAsListed;
    std::int64_t folderLookedAtSeconds = 0;
};
Plan planRun(const Resolution& edited, MemoFolderCheck::Outcome folder);

struct Place {
    int position;
    int currentSlot;
};
// Where the view stands after a rescan. `found` is the entry now holding the
// memo that was current (0 when it is gone); the blank sheet stays current when
// it was, otherwise the same entry number does. The current sheet keeps its
// slot unless the stack's ends make it move.
Place placeAfterRescan(int found, bool atBlank, int oldEntry, int currentSlot, int pageCount);

// The first entry 1..pageCount-1 whose path is `path`; 0 when none is.
int findEntry(const store::MemoList& list, int pageCount, const QString& path);

// The watch's state between runs: the folder count and the creation index.
class ChangeWatch {
public:
    // The file layer the edited files are looked at through.
    void useFileOps(platform::FileOps& ops) { ops_ = &ops; }

    MemoFolderCheck& folderCheck() { return folderCheck_; }
    store::CreationIndex& creationIndex() { return index_; }
    const store::CreationIndex& creationIndex() const { return index_; }

    // One run up to the plan: the examined sheet's file (asking when it
    // changed behind its edits), then the folder, and the capacity message.
    // What a timer tick calls.
    Plan look(const RunState& state, bool forSave, const store::MemoEntry& edited,
              const QString& memoFolder, const store::MemoList& list, int pageCount,
              const Ask& ask);

    // Looks at the file behind a sheet's edits and asks what to do when it
    // changed. A file that went is asked about once until it is back: the
    // answer stands for every later save while it stays away.
    Resolution settle(const store::MemoEntry& edited, const Ask& ask);
    // A save wrote `path`: a file gone before is back.
    void written(const QString& path) { goneAnswered_.remove(path); }

private:
    MemoFolderCheck folderCheck_;
    store::CreationIndex index_;
    platform::FileOps* ops_ = &platform::realFileOps();
    // Files gone behind their edits, with whether the user dropped the edits.
    QHash<QString, bool> goneAnswered_;
};

} // namespace changewatch
