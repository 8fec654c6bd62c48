#pragma once
#include "platform/file_times.h"
#include "store/creation_index.h"

#include <QString>
#include <array>
#include <span>
#include <vector>

constexpr int maxMemoFiles = 3000;
constexpr int memoListSize = 3002;

struct MemoEntry {
    QString path;              // empty for the blank entry and every entry above it
    LocalFileTime created = 0;
    LocalFileTime updated = 0;
    // The creation time the file itself gave when it was read; `created` may be
    // earlier, from the creation index, when the file was replaced by rename.
    LocalFileTime birth = 0;
    // The file's size when the folder was listed; -1 when not known. Only a
    // hint for reading: the file may have changed since.
    std::int64_t size = -1;
};

// A file whose times cannot be read (a link to nowhere, a locked file) is
// listed with both times zero, in the list and in every later look alike, so
// it is one state: a change only when it comes or goes.
inline bool timesUnread(const MemoEntry& e)
{
    return e.created == 0 && e.updated == 0;
}

// Entry 0 is never used; 1..pageCount-1 are memo files in display order;
// entry pageCount is the blank entry. Always memoListSize entries.
class MemoList {
public:
    MemoList() : entries_(memoListSize) {}

    MemoEntry& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
    const MemoEntry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
    static constexpr int size() { return memoListSize; }

    // Any number outside 1..pageCount, or an empty path, is the blank sheet.
    bool isBlank(int entry, int pageCount) const;

    // Removes entry t (1 <= t < pageCount) by shifting later entries down.
    // Returns the new pageCount.
    int removeEntry(int t, int pageCount);

    // Entries first..end-1 as one run (0 <= first <= end <= size()).
    std::span<const MemoEntry> range(int first, int end) const
    {
        return std::span<const MemoEntry>(entries_).subspan(static_cast<size_t>(first),
                                                            static_cast<size_t>(end - first));
    }

private:
    std::vector<MemoEntry> entries_;
};

// Fills entries 1..n of `list` from the *.txt files (any letter case, no
// directories) of `memoFolder` (which ends with the separator), at most
// maxMemoFiles, in listing order; empties every entry after them. Returns n + 1.
// A folder that cannot be listed gives 1. A file whose times cannot be read
// gets zero times (timesUnread).
int scanMemoFolder(const QString& memoFolder, MemoList& list);

// Creation and last-write time of a file; false (nothing stored) when the file
// cannot be examined.
bool readMemoTimes(const QString& path, LocalFileTime& created, LocalFileTime& updated);

// Sorts entries 1..pageCount-1 oldest first by created (order 1) or updated
// (any other order), giving exactly the order of the literal exchange sort
// (which the tests keep as the reference).
void sortMemoList(MemoList& list, int pageCount, int order);

// For keys in listing order, the listing index of the key that the exchange sort
// puts at each place. O(n log n), ties included.
std::vector<int> exchangeSortOrder(std::span<const LocalFileTime> keys);

// "2001/6/25 9:05", plus "    Update:" and the update time when it differs.
QString formatDateLabel(const MemoEntry& entry);

// True when some entry of `fresh` has a path that no entry of `listed` has, or
// that an entry of `listed` has with another created or updated time. Linear.
bool memoEntriesDiffer(std::span<const MemoEntry> fresh, std::span<const MemoEntry> listed);

// The change watch's folder comparison. Keeps lastSeenFileCount between calls.
class MemoFolderCheck {
public:
    enum class Outcome { Unchanged, Changed, ChangedOverCapacity };
    // Changed when the *.txt count differs from the last call (over capacity when
    // that count is maxMemoFiles or more), or when a listed file's path is missing
    // from `list` or its times differ. Linear in the number of memos. With an
    // `index`, a file's creation time is the earliest the index knows for it,
    // as the list holds it.
    Outcome check(const QString& memoFolder, const MemoList& list, int pageCount,
                  const CreationIndex* index = nullptr);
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
