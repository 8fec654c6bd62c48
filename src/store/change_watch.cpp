/*
 * Decides what one run of the change watch must do. ChangeWatch::look checks the window's state
 * with firstStep, then lets settle examine the edited sheet's file and ask its questions through
 * ConflictQuestions, then has MemoFolderCheck count and compare the folder, and merges both
 * answers with planRun. Between runs, state lives in three places: the folder check's file count,
 * the creation index (used both to compare files and to settle an edited file's creation time),
 * and goneAnswered_, which holds answers about deleted files. placeAfterRescan and findEntry are
 * pure helpers that the window uses after it rescans.
 */
#include "store/change_watch.h"

#include "platform/file_times.h"
#include "store/listed_paths.h"

#include <QFileInfo>

#include <algorithm>

using filetimes::LocalFileTime;
using platform::Answer;
using platform::FileOps;
using platform::Prompt;
using store::CreationIndex;
using store::ListedPaths;
using store::MemoEntry;
using store::MemoList;
using store::listedCount;
using store::maxMemoFiles;
using store::memoSuffix;
using store::timesUnread;

namespace changewatch {

void MemoFolderCheck::ownFileAdded()
{
    // At zero no check has counted yet. At or past maxMemoFiles the listing was cut short, so the
    // stored count is not the real number and is left as it is.
    if (lastSeenFileCount_ > 0 && lastSeenFileCount_ < maxMemoFiles)
        ++lastSeenFileCount_;
}

void MemoFolderCheck::ownFileRemoved()
{
    if (lastSeenFileCount_ > 0 && lastSeenFileCount_ < maxMemoFiles)
        --lastSeenFileCount_;
}

void MemoFolderCheck::listed(int files)
{
    // A count at the limit may have been cut short, so the check's own capped count is kept.
    if (files < maxMemoFiles)
        lastSeenFileCount_ = files;
}

// Counting and the fresh scan share one pass over the folder: on ext4 a second
// pass over the listing costs a third of reading all the times. The fresh
// entries are compared on the way, and that answer is used only when the count
// is unchanged, so the outcomes are those of counting first and scanning after.
MemoFolderCheck::Outcome MemoFolderCheck::check(const QString& memoFolder, const MemoList& list,
                                                int pageCount, const CreationIndex* index)
{
    const int compared = listedCount(pageCount);
    const ListedPaths listed(list.range(1, compared + 1));
    bool differs = false;
    int count = 0;
    QString path;
    filetimes::FolderListing listing(memoFolder);
    // The count can reach maxMemoFiles + 1 and no further, which is enough for the capacity test
    // below.
    while (count <= maxMemoFiles && listing.nextFile(memoSuffix)) {
        ++count;
        // After a difference is found, or past the compared entries, files are only counted and
        // their times are not read.
        if (differs || count > compared || count > maxMemoFiles)
            continue;
        // One string is reused for every file's full path.
        path.truncate(0);
        path.append(memoFolder);
        listing.appendName(path);
        // A fresh entry whose times cannot be read keeps the zeros it started with.
        LocalFileTime created = 0, updated = 0;
        listing.readTimes(created, updated);
        differs = !listed.has(path, created, updated, index);
    }
    // A change in the count overrides the comparison. On the first check lastSeenFileCount_ is 0,
    // so any folder holding a memo file reports Changed.
    if (count != lastSeenFileCount_) {
        lastSeenFileCount_ = count;
        return count >= maxMemoFiles ? Outcome::ChangedOverCapacity : Outcome::Changed;
    }
    // Fresh entries past the end of the scan are empty: an empty path, no times.
    if (!differs && std::min(count, maxMemoFiles) < compared)
        differs = !listed.has(QString(), 0, 0);
    return differs ? Outcome::Changed : Outcome::Unchanged;
}

EditedFile classifyEditedFile(bool exists, bool timesRead, const MemoEntry& seen,
                              LocalFileTime created, LocalFileTime updated)
{
    // A missing file is decided before its times are looked at.
    if (!exists)
        return EditedFile::Missing;
    // Unreadable when it was listed too: nothing new about it.
    if (!timesRead)
        return timesUnread(seen) ? EditedFile::Unchanged : EditedFile::TimesUnreadable;
    if (created != seen.created || updated != seen.updated)
        return EditedFile::Overwritten;
    return EditedFile::Unchanged;
}

EditedFile examineEditedFile(const MemoEntry& seen, const CreationIndex& index, FileOps& ops)
{
    LocalFileTime created = 0, updated = 0;
    const bool read = ops.readTimes(seen.path, created, updated);
    // A file whose times cannot be read may still be there (locked, say).
    const bool exists = read || ops.exists(seen.path);
    // Only times that were read are settled through the index; unread times stay zero, and
    // classifyEditedFile does not compare them.
    if (read)
        created = index.earliest(seen.path, created);
    return classifyEditedFile(exists, read, seen, created, updated);
}

ConflictQuestions::ConflictQuestions(EditedFile file) : file_(file)
{
    // Unchanged and TimesUnreadable leave asking_ empty, so resolve asks nothing, although
    // changed() is still true for TimesUnreadable.
    if (file == EditedFile::Missing)
        asking_ = Prompt::EditedFileDeleted;
    else if (file == EditedFile::Overwritten)
        asking_ = Prompt::EditedFileOverwritten;
}

void ConflictQuestions::answer(Answer a)
{
    if (!asking_)
        return;
    const bool yes = a == Answer::Yes;
    // For Deleted, Yes keeps the edits and No drops them. For Overwritten, Yes drops them and No
    // moves to ConfirmOverwriteCopy, where Yes keeps them and No goes back to Overwritten.
    switch (*asking_) {
    case Prompt::EditedFileDeleted:
        discard_ = !yes;
        asking_.reset();
        break;
    case Prompt::EditedFileOverwritten:
        if (yes) {
            discard_ = true;
            asking_.reset();
        } else {
            asking_ = Prompt::ConfirmOverwriteCopy;
        }
        break;
    case Prompt::ConfirmOverwriteCopy:
        if (yes) {
            discard_ = false;
            asking_.reset();
        } else {
            asking_ = Prompt::EditedFileOverwritten;
        }
        break;
    default:
        asking_.reset();
        break;
    }
}

Resolution resolve(EditedFile file, const Ask& ask)
{
    ConflictQuestions q(file);
    // For an overwritten file, this loop ends only once ask answers Yes.
    while (const std::optional<Prompt> p = q.question())
        q.answer(ask(*p));
    return {q.changed(), q.discard()};
}

FirstStep firstStep(const RunState& s, bool forSave)
{
    if (s.questionOpen || s.running)
        return FirstStep::Defer;
    // A save-driven run goes ahead even while settings are open, a page is changing or the window
    // is away.
    if (!forSave && (s.settingsOpen || s.pageChanging || s.away))
        return FirstStep::Defer;
    // The blank sheet has no file to examine.
    if (!s.atBlank && s.editedModified)
        return FirstStep::ExamineEditedFile;
    return FirstStep::CheckFolder;
}

Plan planRun(const Resolution& edited, MemoFolderCheck::Outcome folder)
{
    Plan p;
    p.capacityMessage = folder == MemoFolderCheck::Outcome::ChangedOverCapacity;
    p.reload = edited.changed || folder != MemoFolderCheck::Outcome::Unchanged;
    p.editedChanged = edited.changed;
    p.discardEdited = edited.discard;
    return p;
}

Place placeAfterRescan(int found, bool atBlank, int oldEntry, int currentSlot, int pageCount)
{
    // The target is the found entry, else the last entry if the blank sheet was current, else the
    // old entry number. Example: pageCount 1, n 1, slot +1 gives position 0; the third loop then
    // shifts this to slot 0, position 1.
    const int n = found > 0 ? found : atBlank ? pageCount : oldEntry;
    int slot = currentSlot;
    int position = n - slot;
    while (position + slot < 1)
        ++position;
    while (position + slot > pageCount)
        --position;
    while (position < 1) {
        --slot;
        ++position;
    }
    while (position > pageCount) {
        ++slot;
        --position;
    }
    return {position, slot};
}

int findEntry(const MemoList& list, int pageCount, const QString& path)
{
    if (path.isEmpty())
        return 0;
    // Entry pageCount is never searched; only entries 1 to pageCount - 1 are.
    const int last = std::min(pageCount, MemoList::size()) - 1;
    for (int i = 1; i <= last; ++i) {
        if (list[i].path == path)
            return i;
    }
    return 0;
}

Plan ChangeWatch::look(const RunState& state, bool forSave, const MemoEntry& edited,
                       const QString& memoFolder, const MemoList& list, int pageCount,
                       const Ask& ask)
{
    const FirstStep step = firstStep(state, forSave);
    if (step == FirstStep::Defer) {
        Plan p;
        p.deferred = true;
        return p;
    }
    Resolution resolution;
    if (step == FirstStep::ExamineEditedFile)
        resolution = settle(edited, ask);
    // After any question: the folder as it is now.
    const std::optional<filetimes::PathStamp> before = filetimes::pathStamp(memoFolder);
    const std::int64_t lookedAt = filetimes::wallClockSeconds();
    const MemoFolderCheck::Outcome folder = folderCheck_.check(memoFolder, list, pageCount, &index_);
    Plan plan = planRun(resolution, folder);
    if (folder == MemoFolderCheck::Outcome::Unchanged) {
        plan.folderAsListed = before;
        plan.folderLookedAtSeconds = lookedAt;
    }
    // The answer to the capacity message is ignored.
    if (plan.capacityMessage)
        ask(Prompt::FolderCapacity);
    return plan;
}

Resolution ChangeWatch::settle(const MemoEntry& edited, const Ask& ask)
{
    const EditedFile file = examineEditedFile(edited, index_, *ops_);
    if (file != EditedFile::Missing) {
        // The file is present, so a remembered answer is forgotten, and a later deletion asks
        // again.
        goneAnswered_.remove(edited.path);
        return resolve(file, ask);
    }
    // Without asking, an answer already given for this gone file is repeated, with changed set.
    if (const auto it = goneAnswered_.constFind(edited.path); it != goneAnswered_.constEnd())
        return {true, *it};
    const Resolution r = resolve(file, ask);
    goneAnswered_.insert(edited.path, r.discard);
    return r;
}

} // namespace changewatch
