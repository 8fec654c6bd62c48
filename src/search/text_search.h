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

#include <array>
#include <cstdint>
#include <vector>

namespace search {

// The text with each full-width form of ! to ~ replaced by its single byte;
// the ideographic space and all other characters are kept. Letter case is kept
// (ａ becomes a). The result has as many characters as the text.
QByteArray foldWidth(QByteArrayView text);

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

    // True when a memo file's bytes certainly hold no match once made into the
    // text that is searched (memo_search.h, searchableText): spares making it.
    // False only says to search that text.
    bool absentFromFile(QByteArrayView fileBytes) const;

private:
    // A byte that marks a character whose key is the search text's first key:
    // (byte | orMask) == value, and for a double-byte character (marked by its
    // trail byte, rarer than its lead) the byte before it is `lead`.
    struct Probe {
        unsigned char orMask = 0;
        unsigned char value = 0;
        bool trail = false;
        unsigned char lead = 0;
    };
    // What the byte or two after such a character must be when a second
    // character follows in the search text: a single byte (byte | orMask) ==
    // value, or one of two double-byte characters.
    struct NextFilter {
        bool any = true;
        bool single = false;
        unsigned char orMask = 0;
        unsigned char value = 0;
        int doubles = 0;
        std::array<std::array<unsigned char, 2>, 2> pairs{};
    };

    template <class OnMatch>
    void scan(QByteArrayView text, qsizetype from, OnMatch&& onMatch) const;
    bool matchesAt(const unsigned char* text, qsizetype size, qsizetype at) const;

    std::vector<std::uint16_t> keys_; // the search text's characters, as keys
    std::vector<Probe> probes_; // at most three
    NextFilter next_;
    // Whether a memo file's bytes hold a match of the search text exactly when
    // the text made of them does (see the constructor).
    bool fileBytesDecide_ = false;
};

} // namespace search
