/*
 * Translates between sheet positions, counted in UTF-16 units, and byte positions in a memo's
 * CP932 text as searched, where every line end is two bytes. searchMemos chains the steps: it
 * encodes the search text, turns the sheet's selection into bytes, lets searchStart pick where
 * findInMemos begins, lets sheetForMatch choose the sheets showing the found memo, and maps the
 * match back onto the decoded memo's characters. Every conversion shares one process-wide cache of
 * character byte lengths.
 */
#include "search/search_command.h"

#include "platform/cp932.h"
#include "store/memo_file.h"

#include <algorithm>
#include <array>
#include <atomic>

using store::MemoList;


namespace search {

namespace {

// CP932 byte length of a BMP character, asked of the converter itself (so the
// two never disagree) the first time the character is seen.
class ByteLengths {
public:
    ByteLengths()
    {
        for (auto& v : known_)
            v.store(unknown, std::memory_order_relaxed);
    }

    unsigned char operator()(char16_t c)
    {
        // ASCII is one byte; the converter is asked only about the rest.
        if (c < 0x80)
            return 1;
        unsigned char length = known_[c].load(std::memory_order_relaxed);
        // Relaxed order suffices: two threads measuring one character at once both store the
        // converter's length.
        if (length == unknown) {
            length = static_cast<unsigned char>(cp932::encode(QString(QChar(c))).size());
            known_[c].store(length, std::memory_order_relaxed);
        }
        return length;
    }

private:
    static constexpr unsigned char unknown = 0xFF;
    std::array<std::atomic<unsigned char>, 0x10000> known_;
};

ByteLengths& byteLengths()
{
    static ByteLengths lengths;
    return lengths;
}

// Steps over one sheet character at `i`: how many UTF-16 units and file bytes.
struct Step {
    qsizetype units;
    qsizetype bytes;
};

// A line end counts two bytes in any form: "\r\n" is 2 units, 2 bytes; a lone "\r" or "\n" is 1
// unit, 2 bytes. A surrogate pair is 2 units for 1 byte, a lone surrogate 1 unit, 1 byte.
Step stepAt(const QString& text, qsizetype i, ByteLengths& lengths)
{
    const char16_t c = text.at(i).unicode();
    if (c == u'\r')
        return {i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1, 2};
    if (c == u'\n')
        return {1, 2};
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {2, 1};
    if (QChar::isSurrogate(c))
        return {1, 1};
    return {1, lengths(c)};
}

} // namespace

// Start and end are clamped to the text, and a negative length counts as zero. A start inside a CR
// LF or a surrogate pair is stepped past: in "a\r\nb", start 2 gives offset 3.
ByteSelection byteSelection(const QString& sheetText, qsizetype start, qsizetype length)
{
    ByteLengths& lengths = byteLengths();
    const qsizetype n = sheetText.size();
    start = std::clamp<qsizetype>(start, 0, n);
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), start, n);
    ByteSelection out;
    qsizetype i = 0;
    for (; i < start;) {
        const Step s = stepAt(sheetText, i, lengths);
        out.offset += s.bytes;
        i += s.units;
    }
    for (; i < end;) {
        const Step s = stepAt(sheetText, i, lengths);
        out.length += s.bytes;
        i += s.units;
    }
    return out;
}

CharSelection charSelection(const QString& sheetText, qsizetype byteOffset, qsizetype byteLength)
{
    ByteLengths& lengths = byteLengths();
    const qsizetype n = sheetText.size();
    qsizetype i = 0;
    qsizetype bytes = 0;
    while (i < n) {
        const Step s = stepAt(sheetText, i, lengths);
        if (bytes + s.bytes > byteOffset)
            break;
        bytes += s.bytes;
        i += s.units;
    }
    CharSelection out;
    out.start = i;
    const qsizetype endByte = byteOffset + std::max<qsizetype>(byteLength, 0);
    // A character that starts before endByte, or that the offset falls inside, is taken whole: in
    // "あb", with あ two bytes, offset 1 and length 1 give start 0, length 1.
    while (i < n && bytes < endByte) {
        const Step s = stepAt(sheetText, i, lengths);
        bytes += s.bytes;
        i += s.units;
    }
    out.length = i - out.start;
    return out;
}

qsizetype searchStart(int direction, ByteSelection selection)
{
    const qsizetype t = selection.offset;
    const qsizetype selected = selection.length;
    // The result is 1-based for findInMemos. Forwards, a selection at offset 10 gives 12, past its
    // first byte; no selection gives 11, the caret itself. Backwards, offset 10 with length 4
    // gives 14.
    if (direction > 0)
        return selected > 0 ? t + 2 : t + 1;
    return selected > 0 ? t + selected : t + 1;
}

SheetMove sheetForMatch(int sheetCount, int position, int found)
{
    // With three sheets at position 5, memo 5 gives {5, 0}, 4 gives {5, -1}, 6 gives {5, +1}, 8
    // gives {7, +1} and 2 gives {3, -1}: the view moves only when the memo lies outside it.
    switch (std::clamp(sheetCount, 1, 3)) {
    case 2:
        if (found >= position)
            return {found, 0};
        if (found == position - 1)
            return {position, -1};
        return {found + 1, -1};
    case 3:
        if (found > position + 1)
            return {found - 1, +1};
        if (found >= position - 1)
            return {position, found - position};
        return {found + 1, -1};
    default:
        return {found, 0};
    }
}

SearchOutcome searchMemos(const SearchRequest& request, const MemoList& list,
                          const MemoReader& reader)
{
    SearchOutcome out;
    out.position = request.position;
    bool lossless = true;
    // Text that CP932 cannot hold exactly ends the search unfound, with the position unchanged.
    const QByteArray searchText = cp932::encode(request.searchText, &lossless);
    if (searchText.isEmpty() || !lossless)
        return out;

    const ByteSelection current =
        byteSelection(request.sheetText, request.selectionStart, request.selectionLength);
    const MemoMatch match =
        findInMemos(request.entry, searchStart(request.direction, current), request.direction,
                    searchText, list, request.pageCount, reader);
    out.unreadable = match.unreadable;
    if (!match.found)
        return out;

    out.found = true;
    out.entry = match.entry;
    const SheetMove move = sheetForMatch(request.sheetCount, request.position, match.entry);
    out.position = move.position;
    out.slot = move.slot;
    out.bytes = {match.position - 1, match.length};
    // The sheet will show the memo as loaded from its file; only the text up to
    // the match's end is needed to place the selection.
    const QString shown = memofile::decodeMemo(match.text.left(match.position - 1 + match.length));
    out.selection = charSelection(shown, out.bytes.offset, out.bytes.length);
    return out;
}

} // namespace search
