#pragma once
// The newest memos as the last whole listing placed them, kept for the next
// start with stamps of the memo folder and of the creation index: while
// neither has changed, a listing would place the same memos again, so start-up
// shows them without listing the folder. Any file made, removed or renamed in
// the folder, and any new index, makes the record useless, never wrong.

#include "platform/file_ops.h"
#include "platform/file_times.h"
#include "store/memo_list.h"
#include "store/newest_memos.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace store {

// The newest `wanted` memos and the page count the record holds for
// `memoFolder`, their times read now; nothing when the record is missing,
// damaged or for another folder, or when the folder or the index file at
// `indexFile` changed since it was made.
std::optional<NewestMemos> readNewestRecord(const QString& recordFile, const QString& memoFolder,
                                            const QString& indexFile, int wanted);

// After a whole listing of `memoFolder` sorted by creation (entries
// 1..pageCount-1 of `list`) and the index saved: records its `kept` newest
// memos. `folderBefore` is the folder's stamp taken before the listing began,
// `listedAtSeconds` the wall clock then (seconds since 1970). Records nothing
// when the folder changed since, or changed so shortly before the listing
// that a change just after it could carry the same time; writes only when the
// record differs from the one kept. True when the kept record now holds it.
// `known`, when given, is the record as a call before found or wrote it: an
// equal one needs no look at the file (once a second, from the change watch);
// a record removed meanwhile is written again with the next change.
bool recordNewestMemos(platform::FileOps& ops, const QString& recordFile,
                       const QString& memoFolder, const filetimes::PathStamp& folderBefore,
                       std::int64_t listedAtSeconds, const QString& indexFile,
                       const MemoList& list, int pageCount, int kept,
                       QByteArray* known = nullptr);

} // namespace store
