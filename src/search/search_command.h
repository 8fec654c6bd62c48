#pragma once
// What one search command decides, for the main window to apply: where to
// start in the current sheet, which memo holds the next match, where to page
// and which characters to select.

#include "search/memo_search.h"
#include "store/memo_list.h"

#include <QString>
#include <QStringList>

namespace search {

// A selection in a memo file's bytes (0-based offset) and the same selection in
// its sheet's text (QString positions: UTF-16 units, "\n" line breaks).
struct ByteSelection {
    qsizetype offset = 0;
    qsizetype length = 0;
};
struct CharSelection {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Bytes a sheet character takes in its memo file: a line break ("\n", "\r" or
// "\r\n") is CR LF; a character CP932 cannot hold is one '?', a surrogate pair
// included.
ByteSelection byteSelection(const QString& sheetText, qsizetype start, qsizetype length);

// The sheet characters covering the bytes; never splits a character, a CR LF
// or a surrogate pair. Clamped to the text.
CharSelection charSelection(const QString& sheetText, qsizetype byteOffset, qsizetype byteLength);

// 1-based byte position to search from, given the selection (or caret) in the
// current sheet: forwards from one byte after the selection's start (so the
// next match may overlap it) or from the caret; backwards so the match ends
// before the selection's last byte, or before the caret.
qsizetype searchStart(int direction, ByteSelection selection);

// Where to page so that entry `found` is shown on a full sheet, and on which:
// slot -1, 0 or +1 (M1, 0, P1). `position` is unchanged when it shows already.
struct SheetMove {
    int position = 1;
    int slot = 0;
};
SheetMove sheetForMatch(int sheetCount, int position, int found);

struct SearchRequest {
    int direction = +1;          // +1 forwards, -1 backwards
    QString searchText;          // the search box
    QString sheetText;           // the current sheet, as its edit holds it
    qsizetype selectionStart = 0;  // selection (or caret) in sheetText
    qsizetype selectionLength = 0;
    int entry = 1;               // position + currentSlot
    int sheetCount = 1;
    int position = 1;
    int pageCount = 1;
};

struct SearchOutcome {
    bool found = false;
    QStringList unreadable;      // memos skipped; report them once
    int entry = 0;               // the memo with the match
    int position = 1;            // the position to show (the request's when no paging)
    int slot = 0;                // the sheet to focus and select on: -1, 0, +1
    CharSelection selection;     // on that sheet's text as loaded from its file
    ByteSelection bytes;         // the match in the memo file
};

// One search command. A search text that is empty, or that CP932 cannot hold
// (no memo can contain it), finds nothing.
SearchOutcome searchMemos(const SearchRequest& request, const store::MemoList& list,
                          const MemoReader& reader);

} // namespace search
