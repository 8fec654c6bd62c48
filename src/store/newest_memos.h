#pragma once
// The newest memos of a folder without reading every file's times: the
// creation index bounds each recorded memo's creation time from above, so
// only the files whose bounds come first need a look. What the window shows
// at start-up comes from this; the whole list follows once it is on screen.

#include "store/creation_index.h"
#include "store/memo_list.h"

#include <QString>

#include <optional>
#include <vector>

namespace store {

struct NewestMemos {
    int pageCount = 1;               // as scanMemoFolder gives it
    std::vector<MemoEntry> entries;  // the last entries of the list sorted by creation, oldest first
};

// The `wanted` newest memos of `memoFolder` (the index's folder) as the
// listing, settleCreationTimes and sortMemoList by creation would place them,
// at most `wanted`. Nothing when two of them could share a place: the exact
// order of equal times needs the whole list. Records nothing in the index.
std::optional<NewestMemos> listNewestMemos(const QString& memoFolder, const CreationIndex& index,
                                           int wanted);

// Puts `newest` at the end of `list` (entries pageCount - n .. pageCount - 1),
// every other entry empty.
void placeNewestMemos(const NewestMemos& newest, MemoList& list);

} // namespace store
