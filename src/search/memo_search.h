#pragma once
// Stepping through the memo files for the next or previous match.

#include "store/memo_list.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace search {

// Reads a memo file's bytes; false when it cannot be read.
using MemoReader = std::function<bool(const QString& path, QByteArray& bytes)>;

// The memo files on disk (plain files only: a pipe named like a memo is
// refused, never waited on). Given fileReader(), findInMemos looks the memos'
// folder up once per search instead of once per memo.
bool readMemoFile(const QString& path, QByteArray& bytes);
MemoReader fileReader();

// A memo file's bytes as searched: the text ends at a NUL byte (as on its
// sheet), every line (ended by CR LF, CR or LF) is followed by CR LF, the last
// one too. Positions before the end are those of the file.
QByteArray searchableText(QByteArray fileBytes);

struct MemoMatch {
    bool found = false;
    int entry = 0;
    qsizetype position = 0;   // 1-based byte position in `text`
    qsizetype length = 0;     // bytes to select
    QByteArray text;          // the searched text of the found memo
    QStringList unreadable;   // memos skipped because they could not be read
};

// Searches memo entries from `entry` (1..pageCount-1 are memos) towards
// `direction` for `searchText` (CP932): in `entry` from byte position `start`
// (0: the whole memo), in the others wholly. Forwards never searches the blank
// entry (pageCount); backwards from it starts at the memo before it, from its
// end. Never wraps around. A memo that cannot be read is skipped and listed.
MemoMatch findInMemos(int entry, qsizetype start, int direction, const QByteArray& searchText,
                      const store::MemoList& list, int pageCount, const MemoReader& reader);

} // namespace search
