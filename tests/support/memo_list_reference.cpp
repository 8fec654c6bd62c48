/*
 * Slow, literal versions of counting memo files, sorting the memo list and comparing entry lists,
 * for checking the program's own versions against them.
 */
#include "support/memo_list_reference.h"

#include "store/listed_paths.h"

#include <algorithm>
#include <utility>

using store::ListedPaths;
using store::MemoEntry;
using store::MemoList;
using store::maxMemoFiles;

int countMemoFiles(const QString& memoFolder)
{
    int count = 0;
    filetimes::FolderListing listing(memoFolder);
    // The limit is tested before nextFile, so no more than maxMemoFiles + 1 files are ever read.
    while (count <= maxMemoFiles && listing.nextFile(".txt"))
        ++count;
    return count;
}

void exchangeSortMemoList(MemoList& list, int pageCount, int order)
{
    const auto key = [order](const MemoEntry& e) { return order == 1 ? e.created : e.updated; };
    // Slot 0 is never sorted. pageCount 0 or 1 gives last 0 and no swaps; pageCount 4 sorts slots
    // 1 to 3.
    const int last = std::clamp(pageCount, 1, MemoList::size()) - 1;
    // After pass i, slot i holds the smallest key of slots i to last; equal keys are never
    // swapped.
    for (int i = 1; i <= last - 1; ++i)
        for (int j = i + 1; j <= last; ++j)
            if (key(list[i]) > key(list[j]))
                std::swap(list[i], list[j]);
}

bool memoEntriesDifferQuadratic(std::span<const MemoEntry> fresh,
                                std::span<const MemoEntry> listed)
{
    for (const MemoEntry& f : fresh) {
        bool found = false;
        for (const MemoEntry& l : listed) {
            // Every listed entry with the same path is checked, so any one of them with other
            // times counts as a difference.
            if (l.path == f.path) {
                if (l.created != f.created || l.updated != f.updated)
                    return true;
                found = true;
            }
        }
        if (!found)
            return true;
    }
    return false;
}

bool memoEntriesDiffer(std::span<const MemoEntry> fresh, std::span<const MemoEntry> listed)
{
    // The index is built once from listed; each fresh entry is then looked up by path and both
    // times.
    const ListedPaths index(listed);
    return std::any_of(fresh.begin(), fresh.end(), [&](const MemoEntry& e) {
        return !index.has(e.path, e.created, e.updated);
    });
}
