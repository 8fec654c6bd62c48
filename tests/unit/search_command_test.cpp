/*
 * Tests the memo search from its parts to the whole: where a match moves the current sheet, where
 * in the selection or caret a search begins, how a character selection maps to the CP932 bytes of
 * a memo file and back, and searchMemos run end to end. The end-to-end fixture serves memo files
 * from a map through a reader that counts its calls and fails for paths the map lacks, so a test
 * can make a memo unreadable or check that nothing was read.
 */
#include "platform/cp932.h"
#include "search/search_command.h"
#include "store/memo_file.h"

#include <QMap>

#include <gtest/gtest.h>

#include <random>
#include <string>

using store::MemoList;


namespace {

using namespace search;

// CP932 bytes for a UTF-16 literal, so fixtures hold what a memo file holds.
QByteArray sj(const char16_t* text)
{
    return cp932::encode(QString::fromUtf16(text));
}

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& p)
{
    std::string n = p.param.name;
    // gtest takes only letters, digits and underscores in a test name, so "one sheet earlier"
    // becomes one_sheet_earlier.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// found is the entry that holds the match; newPosition and slot are where the current sheet should
// move and which slot shows the match: -1 above it, 0 itself, +1 below.
struct MoveCase {
    const char* name;
    int sheets, position, found;
    int newPosition, slot;
};

// Prints the case by its name in failure messages.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class SheetForMatch : public testing::TestWithParam<MoveCase> {};

TEST_P(SheetForMatch, ShowsTheMatchOnAFullSheet)
{
    const MoveCase& c = GetParam();
    const SheetMove m = sheetForMatch(c.sheets, c.position, c.found);
    EXPECT_EQ(m.position, c.newPosition);
    EXPECT_EQ(m.slot, c.slot);
}

// A match one sheet away from the current one stays in view beside it; one further off moves the
// position just enough, e.g. three sheets at 5 and a match at 9 give position 8, with the match in
// slot +1.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetForMatch,
    testing::Values(MoveCase{"one sheet earlier", 1, 5, 2, 2, 0},
                    MoveCase{"one sheet same", 1, 5, 5, 5, 0},
                    MoveCase{"one sheet later", 1, 5, 9, 9, 0},
                    MoveCase{"two sheets later", 2, 5, 8, 8, 0},
                    MoveCase{"two sheets same", 2, 5, 5, 5, 0},
                    MoveCase{"two sheets the one above", 2, 5, 4, 5, -1},
                    MoveCase{"two sheets further up", 2, 5, 2, 3, -1},
                    MoveCase{"three sheets two below", 3, 5, 7, 6, +1},
                    MoveCase{"three sheets far below", 3, 5, 9, 8, +1},
                    MoveCase{"three sheets the one below", 3, 5, 6, 5, +1},
                    MoveCase{"three sheets same", 3, 5, 5, 5, 0},
                    MoveCase{"three sheets the one above", 3, 5, 4, 5, -1},
                    MoveCase{"three sheets further up", 3, 5, 2, 3, -1}),
    caseName<MoveCase>);

struct StartCase {
    const char* name;
    int direction;
    qsizetype offset, length, expected;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class SearchStart : public testing::TestWithParam<StartCase> {};

TEST_P(SearchStart, FollowsTheSelectionOrCaret)
{
    const StartCase& c = GetParam();
    EXPECT_EQ(searchStart(c.direction, {c.offset, c.length}), c.expected);
}

// Forwards, a caret at 4 gives 5 and a 3-byte selection at 4 gives 6, one byte further in;
// backwards, the caret gives the same 5 and the selection 7; a caret at 0 gives 1 both ways.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchStart,
    testing::Values(StartCase{"forwards from the caret", +1, 4, 0, 5},
                    StartCase{"forwards from the caret at the start", +1, 0, 0, 1},
                    StartCase{"forwards one byte into the selection", +1, 4, 3, 6},
                    StartCase{"backwards before the caret", -1, 4, 0, 5},
                    StartCase{"backwards before the selection's last byte", -1, 4, 3, 7},
                    StartCase{"backwards from the start", -1, 0, 0, 1}),
    caseName<StartCase>);

struct MappingCase {
    const char* name;
    const char16_t* text;
    qsizetype start, length;     // characters
    qsizetype offset, bytes;     // in the file
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class SelectionMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(SelectionMapping, MapsCharactersToFileBytesAndBack)
{
    const MappingCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    const ByteSelection b = byteSelection(text, c.start, c.length);
    EXPECT_EQ(b.offset, c.offset);
    EXPECT_EQ(b.length, c.bytes);
    const CharSelection back = charSelection(text, c.offset, c.bytes);
    EXPECT_EQ(back.start, c.start);
    EXPECT_EQ(back.length, c.length);
}

// A line break costs two file bytes as CR LF, kanji and full-width letters two, and half-width
// kana, the yen sign, an unencodable letter or a whole surrogate pair one; so 四 in "一\n二\n三四",
// character 5, starts at byte 2+2+2+2+2 = 10.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionMapping,
    testing::Values(MappingCase{"ascii", u"abc", 1, 1, 1, 1},
                    MappingCase{"after a line break", u"ab\ncd", 3, 2, 4, 2},
                    MappingCase{"over a line break", u"ab\ncd", 1, 3, 1, 4},
                    MappingCase{"after kanji", u"漢字ab", 2, 1, 4, 1},
                    MappingCase{"full-width match", u"xＡＢＣy", 1, 3, 1, 6},
                    MappingCase{"half-width kana", u"ｱｲｳ", 1, 1, 1, 1},
                    MappingCase{"outside the basic plane", u"😀x", 2, 1, 1, 1},
                    MappingCase{"the pair itself", u"a😀x", 1, 2, 1, 1},
                    MappingCase{"unencodable letter", u"éa", 1, 1, 1, 1},
                    MappingCase{"yen sign", u"¥漢", 1, 1, 1, 2},
                    MappingCase{"several lines", u"一\n二\n三四", 5, 1, 10, 2},
                    MappingCase{"caret at the end", u"漢\n", 2, 0, 4, 0}),
    caseName<MappingCase>);

TEST(SelectionMapping, NeverSplitsACharacter)
{
    // In the file: a 0, 漢 1-2, the pair 3, CR 4, LF 5, b 6; in the text: a 0, 漢 1, the pair 2-3,
    // LF 4, b 5.
    const QString text = QString::fromUtf16(u"a漢😀\nb");
    // Byte 2 is the trail byte of 漢: the selection starts on 漢.
    EXPECT_EQ(charSelection(text, 2, 1).start, 1);
    EXPECT_EQ(charSelection(text, 2, 1).length, 1);
    // From the LF of a CR LF: the line break is taken whole.
    const CharSelection lineEnd = charSelection(text, 5, 1);
    EXPECT_EQ(lineEnd.start, 4);
    EXPECT_EQ(lineEnd.length, 1);
    // Into the pair outside the basic plane: both of its units.
    EXPECT_EQ(charSelection(text, 3, 1).start, 2);
    EXPECT_EQ(charSelection(text, 3, 1).length, 2);
    // Past the end: clamped.
    EXPECT_EQ(charSelection(text, 100, 3).start, text.size());
    EXPECT_EQ(charSelection(text, 100, 3).length, 0);
}

// The byte count of every character must be what the memo file holds.
TEST(SelectionMapping, AgreesWithTheMemoFileEncoding)
{
    const std::vector<QString> pieces = {
        u"a"_qs, u"\n"_qs, u"漢"_qs, u"ｱ"_qs, u"ア"_qs, u"Ａ"_qs, u"😀"_qs, u"é"_qs, u"¥"_qs,
        u"～"_qs, u"〜"_qs, u"—"_qs, u"①"_qs, u"\u00a0"_qs, u"\u203e"_qs, u"\ufeff"_qs, u"\t"_qs};
    // A fixed seed makes the random texts the same on every run. Texts are built from whole
    // pieces, so each boundary checked falls between characters.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        std::vector<qsizetype> boundaries{0};
        for (int k = static_cast<int>(rng() % 12); k > 0; --k) {
            text += pieces[rng() % pieces.size()];
            boundaries.push_back(text.size());
        }
        for (const qsizetype at : boundaries) {
            // The byte offset of each boundary must equal the encoded size of the text before it.
            ASSERT_EQ(byteSelection(text, at, 0).offset, memofile::encodeMemo(text.left(at)).size())
                << text.toStdString() << " at " << at;
        }
        ASSERT_EQ(byteSelection(text, 0, text.size()).length, memofile::encodeMemo(text).size());
    }
}

// ---------------------------------------------------------------------------
// One search command end to end.

class SearchCommand : public testing::Test {
protected:
    SearchCommand()
    {
        // Memo 1 is three full-width a, memo 2 a full-width AB between two CR LF line ends, 3 and
        // 4 plain ASCII.
        files_["/m/1.txt"] = sj(u"ａａａ");
        files_["/m/2.txt"] = sj(u"x\r\nＡＢ\r\nab");
        files_["/m/3.txt"] = "zzz";
        files_["/m/4.txt"] = "ab";
        for (int e = 1; e <= 4; ++e)
            list_[e].path = QStringLiteral("/m/%1.txt").arg(e);
    }

    // The request as the window makes it: the current sheet shows its memo.
    SearchRequest request(int direction, const QString& searchText, int entry,
                          qsizetype selectionStart, qsizetype selectionLength)
    {
        SearchRequest r;
        r.direction = direction;
        r.searchText = searchText;
        r.entry = entry;
        // position equals entry: the searched memo is on the current sheet.
        r.position = entry;
        r.sheetText = memofile::decodeMemo(files_.value(QStringLiteral("/m/%1.txt").arg(entry)));
        r.selectionStart = selectionStart;
        r.selectionLength = selectionLength;
        r.sheetCount = 1;
        r.pageCount = 5;
        return r;
    }

    SearchOutcome run(const SearchRequest& r)
    {
        // A path missing from files_ reads as a failure, which the search lists in unreadable;
        // reads_ counts every call.
        return searchMemos(r, list_, [this](const QString& path, QByteArray& bytes) {
            ++reads_;
            if (!files_.contains(path))
                return false;
            bytes = files_[path];
            return true;
        });
    }

    QMap<QString, QByteArray> files_;
    MemoList list_;
    int reads_ = 0;
};

TEST_F(SearchCommand, TheNextMatchMayOverlapTheSelectedOne)
{
    // "aa" was found at the start of ａａａ and is selected.
    const SearchOutcome o = run(request(+1, u"aa"_qs, 1, 0, 2));
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.entry, 1);
    EXPECT_EQ(o.position, 1);
    EXPECT_EQ(o.slot, 0);
    // Half-width "aa" matches full-width ａａ. The search begins one byte into the selection, inside
    // the first ａ, so the next match is at byte 2, which is character 1.
    EXPECT_EQ(o.bytes.offset, 2);
    EXPECT_EQ(o.bytes.length, 4);
    EXPECT_EQ(o.selection.start, 1);
    EXPECT_EQ(o.selection.length, 2);
}

TEST_F(SearchCommand, SelectsFullWidthCharactersAfterALineBreak)
{
    // Case and width are ignored, so "ab" first meets ＡＢ; the CR LF after x is one character, so
    // the selection starts at 2.
    const SearchOutcome o = run(request(+1, u"ab"_qs, 2, 0, 0));
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.entry, 2);
    EXPECT_EQ(o.selection.start, 2);
    EXPECT_EQ(o.selection.length, 2);
}

TEST_F(SearchCommand, ThreeSheetsPageDownByOneForAMatchTwoBelow)
{
    files_.remove("/m/3.txt");
    SearchRequest r = request(+1, u"AB"_qs, 2, 7, 0); // caret at the end of memo 2
    r.sheetCount = 3;
    const SearchOutcome o = run(r);
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.entry, 4);
    // Three sheets at 2 and a match two below, in entry 4: the position moves one, to 3, and the
    // match shows in slot +1.
    EXPECT_EQ(o.position, 3);
    EXPECT_EQ(o.slot, +1);
    EXPECT_EQ(o.selection.start, 0);
    EXPECT_EQ(o.selection.length, 2);
    EXPECT_EQ(o.unreadable, QStringList{"/m/3.txt"});
}

TEST_F(SearchCommand, BackwardsFromTheCaretAtTheStartContinuesInTheMemoBefore)
{
    // Nothing lies before the caret in memo 2, so the search goes on in memo 1 and takes its last
    // ａ.
    const SearchOutcome o = run(request(-1, u"A"_qs, 2, 0, 0));
    ASSERT_TRUE(o.found);
    EXPECT_EQ(o.entry, 1);
    EXPECT_EQ(o.position, 1);
    EXPECT_EQ(o.selection.start, 2);
    EXPECT_EQ(o.selection.length, 1);
}

TEST_F(SearchCommand, NoFurtherMatchLeavesThePositionAlone)
{
    // Nothing follows the caret at 1 in memo 4, and the search does not wrap round to the ＡＢ in
    // memo 2.
    const SearchOutcome o = run(request(+1, u"ab"_qs, 4, 1, 0));
    EXPECT_FALSE(o.found);
    EXPECT_EQ(o.position, 4);
    EXPECT_TRUE(o.unreadable.isEmpty());
}

TEST_F(SearchCommand, SearchTextsNoMemoCanHoldFindNothingAndReadNothing)
{
    for (const QString& text : {QString(), u"é"_qs, u"a😀"_qs}) {
        // Unencodable characters would otherwise be searched as '?'.
        files_["/m/3.txt"] = "a? ?";
        const SearchOutcome o = run(request(+1, text, 1, 0, 0));
        EXPECT_FALSE(o.found) << text.toStdString();
    }
    // Across all three texts not one memo file was read.
    EXPECT_EQ(reads_, 0);
}

} // namespace
