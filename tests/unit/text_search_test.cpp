/*
 * Checks the byte-level search over CP932 memo text. foldWidth turns full-width ASCII forms into
 * single bytes. findInText matches regardless of letter case and width, only on character
 * boundaries, and returns 1-based positions with 0 for none. selectionLength measures a match in
 * text bytes. A slow reference that upper-cases, folds and compares is run against the fast
 * matcher on random texts. A second random test checks that absentFromFile never denies a match
 * the searchable text holds.
 */
#include "platform/cp932.h"
#include "search/memo_search.h"
#include "search/text_search.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using search::findInText;
using search::foldWidth;
using search::selectionLength;
using search::characterCount;
using search::TextMatcher;

// Encodes a UTF-16 literal to CP932 and fails the running test if any character has no CP932 form,
// so the expected bytes never hold substitutes.
QByteArray sj(const char16_t* text)
{
    bool lossless = false;
    QByteArray bytes = cp932::encode(QString::fromUtf16(text), &lossless);
    EXPECT_TRUE(lossless);
    return bytes;
}

// Hex with spaces, so failure messages show the exact bytes rather than undecodable text.
std::string shown(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

// The 95 full-width characters standing for the bytes 32 to 126, in order.
const char16_t* const fullWidthTable =
    u"　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ"
    u"ＱＲＳＴＵＶＷＸＹＺ［￥］＾＿‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝～";

// The table is 95 two-byte characters, hence 190 bytes. Only the first, the ideographic space,
// keeps its two bytes. Each of the other 94 folds to one byte, 33 to 126 in order.
TEST(FoldWidth, FoldsEveryFullWidthFormButTheIdeographicSpace)
{
    const QByteArray table = sj(fullWidthTable);
    ASSERT_EQ(table.size(), 190);
    QByteArray expected("\x81\x40");
    for (int b = 33; b <= 126; ++b)
        expected.append(static_cast<char>(b));
    EXPECT_EQ(shown(foldWidth(table)), shown(expected));
}

TEST(FoldWidth, KeepsOtherCharactersAndLetterCase)
{
    // Kana, kanji, half-width katakana and ASCII pass through unchanged. Folding never changes
    // letter case: ａＡ becomes aA, not AA.
    EXPECT_EQ(foldWidth(sj(u"あア漢ｱ a")), sj(u"あア漢ｱ a"));
    EXPECT_EQ(foldWidth(sj(u"ａＡ")), QByteArray("aA"));
    // A trail byte equal to a full-width lead is not taken for one: 88 82, then `.
    EXPECT_EQ(foldWidth(QByteArrayView("\x88\x82\x60", 3)), QByteArray("\x88\x82\x60", 3));
    // A lead byte that ends the text stays as it is.
    EXPECT_EQ(foldWidth(QByteArrayView("a\x82", 2)), QByteArray("a\x82", 2));
}

// ---------------------------------------------------------------------------
// Matching

struct MatchCase {
    const char* name;
    QByteArray text;
    QByteArray searchText;
    qsizetype expected;
};

// Prints the case by name, since gtest would otherwise dump the raw byte arrays.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class Matching : public testing::TestWithParam<MatchCase> {};

TEST_P(Matching, FindsTheFirstMatchOnACharacterBoundary)
{
    const MatchCase& c = GetParam();
    // Start 0 with direction +1 searches the whole text forwards.
    EXPECT_EQ(findInText(c.text, c.searchText, 0, +1), c.expected)
        << shown(c.text) << " / " << shown(c.searchText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Matching,
    testing::Values(
        MatchCase{"lower finds upper", "xxABC", "abc", 3},
        MatchCase{"lower finds full-width", sj(u"xＡＢＣ"), "abc", 2},
        MatchCase{"full-width finds lower", "zabc", sj(u"ＡＢＣ"), 2},
        MatchCase{"upper finds full-width small", sj(u"ａｂｃ"), "ABC", 1},
        MatchCase{"full-width small finds full-width capital", sj(u"ＡＢＣ"), sj(u"ａｂｃ"), 1},
        MatchCase{"mixed widths in one match", sj(u"あaＢｃ"), "ABC", 3},
        MatchCase{"full-width exclamation finds !", "a!", sj(u"！"), 2},
        MatchCase{"! finds full-width exclamation", sj(u"a！"), "!", 2},
        MatchCase{"backslash finds yen", sj(u"x￥"), "\\", 2},
        MatchCase{"yen finds backslash", "x\\", sj(u"￥"), 2},
        MatchCase{"grave finds left quote", sj(u"‘"), "`", 1},
        MatchCase{"tilde finds full-width tilde", sj(u"～"), "~", 1},
        MatchCase{"ideographic space finds itself", sj(u"a　b"), sj(u"　"), 2},
        MatchCase{"ideographic space never a space", "a b", sj(u"　"), 0},
        MatchCase{"space never an ideographic space", sj(u"a　b"), " ", 0},
        MatchCase{"katakana finds itself", sj(u"あア"), sj(u"ア"), 3},
        MatchCase{"katakana never hiragana", sj(u"あ"), sj(u"ア"), 0},
        MatchCase{"katakana never half-width", sj(u"ｱ"), sj(u"ア"), 0},
        MatchCase{"kanji finds itself", sj(u"漢字"), sj(u"字"), 3},
        // ビ is 83 72: its trail byte is 'r'.
        MatchCase{"trail byte r never r", sj(u"ビ"), "r", 0},
        MatchCase{"trail byte r never R", sj(u"ビ"), "R", 0},
        MatchCase{"r after the trail byte r", sj(u"ビr"), "R", 3},
        // ア is 83 41: its trail byte is 'A'.
        MatchCase{"trail byte A never a", sj(u"アア"), "a", 0},
        MatchCase{"bytes across two characters", sj(u"あい"), QByteArray("\xa0\x82"), 0},
        MatchCase{"lead byte and a trail byte of the next", sj(u"ビあ"), QByteArray("\x72\x82\xa0"), 0},
        MatchCase{"first of two overlapping", "aaa", "aa", 1},
        MatchCase{"empty search text", "abc", "", 0},
        MatchCase{"empty text", "", "a", 0},
        MatchCase{"longer than the text", "ab", "abc", 0},
        MatchCase{"lone lead byte at the end", QByteArray("a\x82"), QByteArray("\x82"), 2},
        MatchCase{"lone lead byte is not a lead", sj(u"あ"), QByteArray("\x82"), 0}),
    [](const testing::TestParamInfo<MatchCase>& p) {
        // gtest accepts only letters, digits and underscores in instance names, so every other
        // character of the row name becomes an underscore.
        std::string n = p.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// start and direction follow the reference below. Forwards returns the first match at or after
// start. Backwards with start 0 searches the whole text. Otherwise it returns the last match lying
// wholly in the first start − 1 bytes: in aaa, aa from 3 backwards gives 1, and from 2 gives 0.
struct FindCase {
    const char* name;
    QByteArray text;
    QByteArray searchText;
    qsizetype start;
    int direction;
    qsizetype expected;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindInText : public testing::TestWithParam<FindCase> {};

TEST_P(FindInText, FindsTheNextOrPreviousMatch)
{
    const FindCase& c = GetParam();
    EXPECT_EQ(findInText(c.text, c.searchText, c.start, c.direction), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindInText,
    testing::Values(
        FindCase{"aa forwards whole", "aaa", "aa", 0, +1, 1},
        FindCase{"aa forwards from 2 overlaps", "aaa", "aa", 2, +1, 2},
        FindCase{"aa forwards from 3", "aaa", "aa", 3, +1, 0},
        FindCase{"aa backwards whole", "aaa", "aa", 0, -1, 2},
        FindCase{"aa backwards before 3", "aaa", "aa", 3, -1, 1},
        FindCase{"aa backwards before 2", "aaa", "aa", 2, -1, 0},
        FindCase{"backwards from 1 is nothing", "aaa", "a", 1, -1, 0},
        FindCase{"backwards past the end is whole", "aaa", "aa", 9, -1, 2},
        FindCase{"forwards past the end", "aaa", "a", 4, +1, 0},
        FindCase{"full-width forwards from a trail byte", sj(u"ａａａ"), "aa", 2, +1, 3},
        FindCase{"full-width backwards whole", sj(u"ａａａ"), "aa", 0, -1, 3},
        FindCase{"backwards never takes half a character", sj(u"ＡＢ"), "b", 4, -1, 0},
        FindCase{"backwards takes a whole character", sj(u"ＡＢ"), "b", 5, -1, 3},
        // あ ends in 0xA0 and ぁ is 82 9F, a trail byte in the lead range.
        FindCase{"backwards after a lead-range trail", sj(u"ぁぁあぁ"), sj(u"ぁ"), 0, -1, 7},
        FindCase{"forwards after a lead-range trail", sj(u"ぁぁあぁ"), sj(u"あ"), 2, +1, 5},
        FindCase{"trail r never starts a match backwards", sj(u"ビビ"), "r", 0, -1, 0},
        FindCase{"later memo line", "ab\r\ncab\r\n", "AB", 2, +1, 6}),
    [](const testing::TestParamInfo<FindCase>& p) {
        std::string n = p.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// position is the 1-based start of a match in text. The result covers as many characters of text
// as searchText has, cut short at the end of text. A position of 0 or past the end gives 0.
struct LengthCase {
    const char* name;
    QByteArray text;
    qsizetype position;
    QByteArray searchText;
    qsizetype expected;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class SelectionLength : public testing::TestWithParam<LengthCase> {};

TEST_P(SelectionLength, CoversAsManyCharactersAsTheSearchText)
{
    const LengthCase& c = GetParam();
    EXPECT_EQ(selectionLength(c.text, c.position, c.searchText), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionLength,
    testing::Values(LengthCase{"half-width match", "xabcx", 2, "abc", 3},
                    LengthCase{"full-width match of a half-width search", sj(u"xＡＢＣx"), 2, "abc", 6},
                    LengthCase{"mixed widths", sj(u"aＢc"), 1, "abc", 4},
                    LengthCase{"full-width search", sj(u"ＡＢＣ"), 1, sj(u"ａｂｃ"), 6},
                    LengthCase{"half-width match of a full-width search", "abcdef", 1, sj(u"ａｂ"), 2},
                    LengthCase{"kanji", sj(u"漢字かな"), 3, sj(u"字か"), 4},
                    LengthCase{"cut by the end", "ab", 2, "abc", 1},
                    LengthCase{"at most twice the search text", sj(u"ＡＢ"), 1, "a", 2},
                    LengthCase{"position past the end", "ab", 3, "a", 0},
                    LengthCase{"position zero", "ab", 0, "a", 0}),
    [](const testing::TestParamInfo<LengthCase>& p) {
        std::string n = p.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// ---------------------------------------------------------------------------
// The fast matcher against the literal one: normalise every byte of both texts
// (upper-case, then fold the widths), look for the search text at each
// character boundary of the normalised text, and map the position back.

bool lead(unsigned char b)
{
    // The CP932 lead-byte ranges.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

qsizetype charBytes(const QByteArray& t, qsizetype i)
{
    // A lead byte in the last place has no trail to pair with, so it counts as a one-byte
    // character.
    return lead(static_cast<unsigned char>(t[i])) && i + 1 < t.size() ? 2 : 1;
}

QByteArray upperCase(const QByteArray& t)
{
    QByteArray out = t;
    // Walks whole characters so that a trail byte that happens to equal a lower-case letter is
    // never upper-cased.
    for (qsizetype i = 0; i < t.size(); i += charBytes(t, i)) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (charBytes(t, i) == 1) {
            if (b >= 'a' && b <= 'z')
                out[i] = static_cast<char>(b - 32);
        } else if (b == 0x82) {
            const auto trail = static_cast<unsigned char>(t[i + 1]);
            if (trail >= 0x81 && trail <= 0x9A) // ａ-ｚ to Ａ-Ｚ
                out[i + 1] = static_cast<char>(trail - 0x21);
        }
    }
    return out;
}

// Folds by a linear search of the encoded table. Index k stands for byte 32 + k, so Ａ at index 33
// becomes 65. The search starts at j = 2, so index 0, the ideographic space, never folds. Any
// unmatched or one-byte character is copied as it is.
QByteArray referenceFold(const QByteArray& t)
{
    static const QByteArray table = sj(fullWidthTable);
    QByteArray out;
    for (qsizetype i = 0; i < t.size();) {
        const qsizetype size = charBytes(t, i);
        qsizetype k = -1;
        if (size == 2) {
            for (qsizetype j = 2; j < table.size(); j += 2) {
                if (table[j] == t[i] && table[j + 1] == t[i + 1])
                    k = j / 2;
            }
        }
        if (k > 0)
            out.append(static_cast<char>(32 + k));
        else
            out.append(t.mid(i, size));
        i += size;
    }
    return out;
}

// Every match of s in t, as 1-based positions of t.
std::vector<qsizetype> referenceMatches(const QByteArray& t, const QByteArray& s)
{
    std::vector<qsizetype> found;
    if (t.isEmpty() || s.isEmpty())
        return found;
    const QByteArray upper = upperCase(t);
    const QByteArray n = referenceFold(upper);
    const QByteArray m = referenceFold(upperCase(s));
    // Boundaries are taken on the normalised text, because folding shortens it. A match must begin
    // and end on one, so half a character never matches.
    std::vector<bool> boundary(static_cast<size_t>(n.size()) + 1, false);
    for (qsizetype i = 0; i < n.size(); i += charBytes(n, i))
        boundary[static_cast<size_t>(i)] = true;
    // The end of the text is a boundary, so a match may end there.
    boundary[static_cast<size_t>(n.size())] = true;
    for (qsizetype a = 0; a + m.size() <= n.size(); ++a) {
        if (!boundary[static_cast<size_t>(a)] || !boundary[static_cast<size_t>(a + m.size())] ||
            n.mid(a, m.size()) != m)
            continue;
        // Maps a 0-based position in n back to a 1-based one in upper. A byte of n that differs
        // from the byte at the mapped place came from a folded two-byte character, so it advances
        // two. For example, with upper ＡＢ and n AB, a match at a = 1 maps to 3.
        qsizetype b = 1;
        for (qsizetype i = 1; i <= a; ++i)
            b += upper[b - 1] != n[i - 1] ? 2 : 1;
        found.push_back(b);
    }
    return found;
}

qsizetype referenceFind(const QByteArray& t, const QByteArray& s, qsizetype start, int direction)
{
    if (direction > 0) {
        for (const qsizetype p : referenceMatches(t, s)) {
            if (p >= start)
                return p;
        }
        return 0;
    }
    // Backwards with start 0 searches everything. Otherwise only the first start − 1 bytes are
    // searched, so the last match there ends before the start position.
    const QByteArray part = start == 0 ? t : t.left(std::max<qsizetype>(start - 1, 0));
    const std::vector<qsizetype> found = referenceMatches(part, s);
    return found.empty() ? 0 : found.back();
}

// Pieces of memo text that stress folding and boundaries.
const std::vector<QByteArray>& pieces()
{
    // Pieces are ASCII characters that have full-width twins, those twins, line ends, kana, kanji,
    // half-width katakana, and raw two-byte characters whose trails are ASCII letters or fall in
    // the lead range. Together they make trail bytes look like matches and leads.
    static const std::vector<QByteArray> all = [] {
        std::vector<QByteArray> p;
        for (const char* ascii : {"a", "b", "r", "A", "B", "R", "!", "\\", " ", "`", "~", "\r\n", "\r", "\n"})
            p.emplace_back(ascii);
        for (const char16_t* wide : {u"ａ", u"ｂ", u"ｒ", u"Ａ", u"Ｂ", u"Ｒ", u"！", u"￥", u"　", u"‘", u"～",
                                     u"ア", u"ビ", u"ャ", u"ぁ", u"あ", u"め", u"ｱ", u"漢", u"字"})
            p.push_back(sj(wide));
        // Kanji whose trail bytes are a, b or r, and leads that take a lead-range trail.
        for (const char* raw : {"\x8a\x61", "\x8b\x62", "\x95\x72", "\x88\x9f", "\xe0\x82", "\x82\x82"})
            p.emplace_back(raw, 2);
        return p;
    }();
    return all;
}

QByteArray randomText(std::mt19937& rng, int maxPieces)
{
    const auto& p = pieces();
    QByteArray text;
    // count runs from 0 to maxPieces inclusive, so empty texts occur too.
    const int count = static_cast<int>(rng() % static_cast<unsigned>(maxPieces + 1));
    for (int i = 0; i < count; ++i) {
        // About one piece in 40 is a single random byte, which can leave a lone lead byte
        // anywhere.
        if (rng() % 40 == 0)
            text.append(static_cast<char>(rng() % 256)); // any byte, a stray lead included
        else
            text.append(p[rng() % p.size()]);
    }
    return text;
}

// A search text for `text`: often a piece of the text itself, so that matches
// are common; otherwise random pieces.
QByteArray randomSearchText(std::mt19937& rng, const QByteArray& text)
{
    if (!text.isEmpty() && rng() % 2 == 0) {
        const auto from = static_cast<qsizetype>(rng() % static_cast<unsigned>(text.size()));
        // Takes 1 to 4 bytes from a random offset. mid clamps at the end, and the cut may split a
        // character, which tests that boundaries are enforced.
        return text.mid(from, 1 + static_cast<qsizetype>(rng() % 4));
    }
    return randomText(rng, 3);
}

TEST(FastMatcher, AgreesWithTheLiteralNormaliseAndCompare)
{
    // A fixed seed makes any failing case repeat exactly.
    std::mt19937 rng(20260412);
    int matched = 0;
    for (int round = 0; round < 20000; ++round) {
        // Long texts too, so that the block-wise scan and its tail both run.
        const QByteArray text = randomText(rng, round % 4 == 0 ? 120 : 24);
        const QByteArray searchText = randomSearchText(rng, text);
        const std::string what = shown(text) + " / " + shown(searchText);

        const qsizetype first = findInText(text, searchText, 0, +1);
        ASSERT_EQ(first, referenceFind(text, searchText, 0, +1)) << what;
        // Counts rounds whose forward search from 0 hit, for the check after the loop.
        matched += first > 0;
        // Each round probes the edges 0, 1, size and size + 1, plus six random starts in 0..size +
        // 1, in both directions.
        std::vector<qsizetype> starts = {0, 1, text.size(), text.size() + 1};
        for (int k = 0; k < 6; ++k)
            starts.push_back(static_cast<qsizetype>(rng() % static_cast<unsigned>(text.size() + 2)));
        for (const qsizetype start : starts) {
            ASSERT_EQ(findInText(text, searchText, start, +1),
                      referenceFind(text, searchText, start, +1))
                << what << " forwards from " << start;
            ASSERT_EQ(findInText(text, searchText, start, -1),
                      referenceFind(text, searchText, start, -1))
                << what << " backwards from " << start;
        }
    }
    // The cases must exercise matches, not only misses.
    EXPECT_GT(matched, 5000);
}

// Whether a memo file's bytes hold a match, without making the searched text
// of them: never "absent" where that text holds one, and for a search text the
// search box can hold (no line end, no lone lead byte at its end) and a file
// without a NUL (after which nothing is searched), "absent" exactly when it
// holds none.
TEST(FastMatcher, SaysAMatchIsAbsentFromAFileOnlyWhenItIs)
{
    // A fixed seed, so a failing round can be replayed.
    std::mt19937 rng(20261212);
    int absent = 0, foundInFile = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = randomText(rng, round % 4 == 0 ? 120 : 24);
        // One text in eight gets a NUL at a random place, where the searchable text stops.
        if (rng() % 8 == 0)
            bytes.insert(static_cast<qsizetype>(rng() % static_cast<unsigned>(bytes.size() + 1)), '\0');
        const QByteArray searchText = randomSearchText(rng, bytes);
        // An empty search text is skipped before the matcher is built.
        if (searchText.isEmpty())
            continue;
        const std::string what = shown(bytes) + " / " + shown(searchText);
        const TextMatcher matcher(searchText);
        const bool found = matcher.first(search::searchableText(bytes)) >= 0;
        const bool said = matcher.absentFromFile(bytes);
        // The one-sided rule holds for every input: never absent when the searchable text holds a
        // match.
        ASSERT_FALSE(said && found) << what;
        // A lone lead byte at the end pairs with whatever follows it.
        const bool boxText = !searchText.contains('\r') && !searchText.contains('\n') &&
                             characterCount(searchText + "a") > characterCount(searchText);
        // Exactness is demanded only for box-like search texts and NUL-free files. Elsewhere the
        // one-sided rule above is all that must hold.
        if (boxText && !bytes.contains('\0')) {
            ASSERT_EQ(said, !found) << what;
        }
        absent += said;
        foundInFile += found;
    }
    // Both outcomes must be common, so that neither side of the agreement goes untested.
    EXPECT_GT(absent, 3000);
    EXPECT_GT(foundInFile, 3000);
}

} // namespace
