#pragma once
#include "platform/file_times.h"
#include "store/creation_index.h"

#include <QString>
#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace store {

constexpr int maxMemoFiles = 3000;
constexpr int memoListSize = 3002;

struct MemoEntry {
    QString path;              // empty for the blank entry and every entry above it
    filetimes::LocalFileTime created = 0;
    filetimes::LocalFileTime updated = 0;
    // The creation time the file itself gave when it was read; `created` may be
    // earlier, from the creation index, when the file was replaced by rename.
    filetimes::LocalFileTime birth = 0;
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

// Memo files are the folder's files with this ending, letter case ignored.
inline constexpr std::string_view memoSuffix = ".txt";

// Entries 1..pageCount-1 that exist in the table.
int listedCount(int pageCount);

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
bool readMemoTimes(const QString& path, filetimes::LocalFileTime& created,
                   filetimes::LocalFileTime& updated);

// Sorts entries 1..pageCount-1 oldest first by created (order 1) or updated
// (any other order), giving exactly the order of the literal exchange sort
// (which the tests keep as the reference).
void sortMemoList(MemoList& list, int pageCount, int order);

// For keys in listing order, the listing index of the key that the exchange sort
// puts at each place. O(n log n), ties included.
std::vector<int> exchangeSortOrder(std::span<const filetimes::LocalFileTime> keys);

// "2001/6/25 9:05", plus "    Update:" and the update time when it differs.
QString formatDateLabel(const MemoEntry& entry);

} // namespace store
