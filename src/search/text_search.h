#pragma once
// Searching CP932 memo text while ignoring letter case and the difference
// between full-width and half-width forms of the ASCII characters.
//
// Texts are CP932 bytes; positions are 1-based byte positions, 0 for "none".
// A character is one single byte, or a lead byte (0x81-0x9F, 0xE0-0xFC) with
// the byte after it; a lead byte that ends the text stands alone. Matches start
// only where a character starts, counted from the start of the whole text, and
// compare whole characters, so a match never begins or ends inside one.
//
// Two characters match when their search keys are equal:
//   - a-z as single bytes count as A-Z (a trail byte is never case-folded);
//   - the 94 full-width forms of ! to ~ count as their single byte, with the
//     full-width small letters counting as capitals (ａ = Ａ = A = a);
//   - the ideographic space and every other character count only as themselves.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace search {

// The text with each full-width form of ! to ~ replaced by its single byte;
// the ideographic space and all other characters are kept. Letter case is kept
// (ａ becomes a). The result has as many characters as the text.
QByteArray foldWidth(QByteArrayView text);

// 1-based position of the first match of `searchText` in `text`, 0 when none.
// An empty text or search text never matches.
qsizetype matchPosition(QByteArrayView text, QByteArrayView searchText);

// Forwards (direction > 0): the first match starting at or after position
// `start` (the whole text when `start` is 0). Backwards: the last match lying
// wholly before position `start` (the whole text when `start` is 0, nothing
// when it is 1). Matches may overlap. Returns the 1-based position or 0.
qsizetype findInText(QByteArrayView text, QByteArrayView searchText, qsizetype start,
                     int direction);

// Bytes to select for a match at `position`: of the bytes from there (at most
// twice the search text's byte length), as many characters as the search text
// has. A half-width search that matched full-width characters selects them whole.
qsizetype selectionLength(QByteArrayView text, qsizetype position, QByteArrayView searchText);

// Number of characters of a CP932 text.
qsizetype characterCount(QByteArrayView text);

// A search text prepared once, matched against many texts. Scans for the bytes
// that can start a match and checks character boundaries only there, so a text
// without a match costs little more than reading it.
class TextMatcher {
public:
    explicit TextMatcher(QByteArrayView searchText);

    bool isEmpty() const { return keys_.empty(); }

    // 0-based offset of the first match starting at or after `from`, or -1.
    qsizetype first(QByteArrayView text, qsizetype from = 0) const;
    // 0-based offset of the last match lying within text[0, end), or -1.
    qsizetype last(QByteArrayView text, qsizetype end) const;

private:
    // A byte that starts (offset 0) or ends (offset 1) a character whose key
    // equals the search text's first key.
    struct Form {
        std::uint16_t code;    // the character: a byte, or lead << 8 | trail
        unsigned char needle;  // the byte looked for
        int offset;            // from the character's start to the needle
    };

    template <class OnMatch>
    void scan(QByteArrayView text, qsizetype from, OnMatch&& onMatch) const;
    bool matchesAt(const unsigned char* text, qsizetype size, qsizetype at) const;

    std::vector<std::uint16_t> keys_; // the search text's characters, as keys
    std::vector<Form> forms_;
    std::vector<unsigned char> needles_; // distinct needle bytes of forms_
};

} // namespace search
