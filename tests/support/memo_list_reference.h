#pragma once
// The literal algorithms that the program's fast ones must agree with, kept
// for the tests and the benchmarks that compare against them.

#include "store/memo_list.h"

#include <span>

// How many *.txt files the folder holds, counting no further than maxMemoFiles + 1.
int countMemoFiles(const QString& memoFolder);

// The exchange sort, oldest first by created (order 1) or updated (any other order).
void exchangeSortMemoList(store::MemoList& list, int pageCount, int order);

// True when some entry of `fresh` has a path that no entry of `listed` has, or
// that an entry of `listed` has with other times: the folder check's own
// comparison (ListedPaths), entry by entry.
bool memoEntriesDiffer(std::span<const store::MemoEntry> fresh,
                       std::span<const store::MemoEntry> listed);

// The same by the nested search.
bool memoEntriesDifferQuadratic(std::span<const store::MemoEntry> fresh,
                                std::span<const store::MemoEntry> listed);
