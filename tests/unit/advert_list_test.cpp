/*
 * Checks the advert list code stage by stage with table-driven tests. receivedText joins the raw
 * blocks, ExtractTag cuts one element out of the CP932 text, toInt32 reads numbers,
 * parseAdvertList builds a DownloadResult, applyResult merges it into an AdvertList, and rotate
 * picks the next entry. urlToOpen, serverBaseFrom and the environment override decide which
 * addresses are used. Each table case carries a name that testName turns into the test's suffix,
 * and the PrintTo overloads make gtest print just that name when a case fails.
 */
#include "advert/advert_list.h"
#include "advert/advert_source.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace advert;

namespace {

// Lines each ended by CR LF, as the list file has them.
QByteArray crlfLines(std::initializer_list<const char*> lines)
{
    // Every line gets CR LF, the last one included, so {"a", "b"} yields "a\r\nb\r\n" and the
    // parser sees the same two-byte endings as in a received list.
    QByteArray out;
    for (const char* line : lines)
        out += QByteArray(line) + "\r\n";
    return out;
}

// gtest accepts only letters, digits and underscores in parameter names, so "two entries" becomes
// "two_entries".
std::string testName(const char* name)
{
    std::string n = name;
    for (char& ch : n)
        if (ch == ' ' || ch == '-')
            ch = '_';
    return n;
}

// ---------------------------------------------------------------- ExtractTag

struct TagCase {
    const char* name;
    // text is the input and tag the bare name, such as "itv", without angle brackets; content and
    // rest are the expected outputs, compared byte for byte.
    QByteArray text;
    const char* tag;
    QByteArray content;
    QByteArray rest;
};

// Found by argument-dependent lookup because it shares the anonymous namespace with TagCase; it
// prints only the name, since the raw bytes may not be printable.
void PrintTo(const TagCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ExtractTagTable : public testing::TestWithParam<TagCase> {};

TEST_P(ExtractTagTable, GivesContentAndRestByteForByte)
{
    const TagCase& c = GetParam();
    // Starting from "stale" shows that ExtractTag overwrites the content even when it finds no
    // element, leaving it empty.
    QByteArray content = "stale";
    const QByteArray rest = ExtractTag(content, c.text, c.tag);
    EXPECT_EQ(content, c.content);
    EXPECT_EQ(rest, c.rest);
}

// When the closing tag is found, the rest starts two bytes past it. In the first case
// "<itv>5000</itv>" and its CR LF take the first 17 bytes, leaving "<num>2</num>\r\n"; with fewer
// than two bytes after the tag, the rest is empty. When no element is found, the rest is the whole
// text. The tag must match exactly, so uppercase or an attribute means no element, and a lead byte
// takes the byte after it along.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtractTagTable,
    testing::Values(
        TagCase{"element and line break", "<itv>5000</itv>\r\n<num>2</num>\r\n", "itv", "5000",
                "<num>2</num>\r\n"},
        TagCase{"later element", "<itv>5000</itv>\r\n<num>2</num>\r\n", "num", "2", ""},
        TagCase{"no element", "<itv>1</itv>\r\n", "add", "", "<itv>1</itv>\r\n"},
        TagCase{"empty text", "", "add", "", ""},
        TagCase{"empty content", "<add></add>\r\nX", "add", "", "X"},
        // Without a closing tag the rest starts at length("</add>") + 2.
        TagCase{"missing closing tag", "<add>text\r\nmore", "add", "", "xt\r\nmore"},
        // Both tags are searched from the start: a closing tag first gives no content.
        TagCase{"closing tag first", "</add>\r\n<add>x</add>\r\n", "add", "", "<add>x</add>\r\n"},
        // The two bytes after the closing tag are dropped, whatever they are.
        TagCase{"two on one line", "<add>A</add><add>B</add>\r\n", "add", "A", "dd>B</add>\r\n"},
        TagCase{"end right after the tag", "<num>2</num>", "num", "2", ""},
        TagCase{"one byte after the tag", "<num>2</num>\r", "num", "2", ""},
        TagCase{"three bytes after the tag", "<num>2</num>\r\nZ", "num", "2", "Z"},
        TagCase{"verbatim content", "<add> <b>x</b>&amp;\r\n </add>\r\n", "add", " <b>x</b>&amp;\r\n ", ""},
        TagCase{"case matters", "<ADD>x</ADD>\r\n", "add", "", "<ADD>x</ADD>\r\n"},
        TagCase{"tag with attribute is no tag", "<add class=a>x</add>\r\n", "add", "",
                "<add class=a>x</add>\r\n"},
        // 0x81 is a lead byte: "\x81<" is one character, so that "<itv>" is no tag.
        TagCase{"opening tag on a trail byte", QByteArray("\x81<itv>9</itv>\r\n<itv>5</itv>\r\n"), "itv",
                "", "<itv>5</itv>\r\n"},
        TagCase{"closing tag on a trail byte", QByteArray("<add>\x81</add>\r\n"), "add", "",
                "/add>\r\n"},
        // メ is 0x83 0x81: its trail byte has a lead byte's value and must not
        // swallow the tag after it.
        TagCase{"tag after a character ending in 0x81", QByteArray("\x83\x81<add>\x83\x81</add>\r\n"), "add",
                QByteArray("\x83\x81"), ""},
        TagCase{"lead byte at the very end", QByteArray("<add>x</add>\r\n\x81"), "add", "x",
                QByteArray("\x81")},
        TagCase{"zero byte is an ordinary byte", QByteArray("<add>a\0b</add>\r\n", 16), "add",
                QByteArray("a\0b", 3), ""}),
    [](const testing::TestParamInfo<TagCase>& p) { return testName(p.param.name); });

// ---------------------------------------------------------------- integers

struct IntCase {
    const char* text;
    // nullopt marks text that toInt32 must refuse.
    std::optional<std::int32_t> value;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class IntegerTable : public testing::TestWithParam<IntCase> {};

TEST_P(IntegerTable, ConvertsOrRefuses)
{
    const IntCase& c = GetParam();
    // Comparing the optionals checks both that a value exists and that it matches; the quotes in
    // the message make leading and trailing blanks visible.
    EXPECT_EQ(toInt32(QByteArray(c.text)), c.value) << '"' << c.text << '"';
}

// Decimals may have leading blanks and one sign, while hex takes a "$", "x", "X" or "0x" prefix,
// digits of either case and no sign. Anything after the digits, even a blank or CR LF, refuses the
// text, as does a leading tab. Results must fit a signed 32-bit value: "2147483648" is one past
// the largest, and "0x80000000" is refused though it fits in 32 unsigned bits.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerTable,
    testing::Values(IntCase{"5000", 5000}, IntCase{"0", 0}, IntCase{"007", 7}, IntCase{"   42", 42},
                    IntCase{"+7", 7}, IntCase{"-7", -7}, IntCase{" -5", -5}, IntCase{"-0", 0},
                    IntCase{"$1F", 31}, IntCase{"$1f", 31}, IntCase{"x1f", 31}, IntCase{"X10", 16},
                    IntCase{"0x10", 16}, IntCase{"0XfF", 255}, IntCase{"0x0000000000FF", 255},
                    IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT32_MIN},
                    IntCase{"0x7FFFFFFF", 2147483647}, IntCase{"$7fffffff", 2147483647},
                    IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                    IntCase{"0x80000000", std::nullopt}, IntCase{"99999999999999999999", std::nullopt},
                    IntCase{"", std::nullopt}, IntCase{"   ", std::nullopt}, IntCase{"5000 ", std::nullopt},
                    IntCase{"5000\r\n", std::nullopt}, IntCase{"\t5", std::nullopt},
                    IntCase{"12a", std::nullopt}, IntCase{"1.5", std::nullopt}, IntCase{"$", std::nullopt},
                    IntCase{"x", std::nullopt}, IntCase{"0x", std::nullopt}, IntCase{"-", std::nullopt},
                    IntCase{"+-1", std::nullopt}, IntCase{"- 5", std::nullopt},
                    IntCase{"-$10", std::nullopt}, IntCase{"$-10", std::nullopt},
                    IntCase{"0x1g", std::nullopt}, IntCase{"\xef\xbc\x91", std::nullopt}));

// ---------------------------------------------------------------- received text

struct BlockCase {
    const char* name;
    // raw is the received data and text what receivedText must return for it.
    QByteArray raw;
    QByteArray text;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ReceivedTextTable : public testing::TestWithParam<BlockCase> {};

TEST_P(ReceivedTextTable, CutsEachBlockAtItsFirstZero)
{
    EXPECT_EQ(receivedText(GetParam().raw), GetParam().text);
}

// Gives n copies of ch, for inputs sized to whole blocks.
QByteArray filled(char ch, int n) { return QByteArray(n, ch); }

// The cases cut raw into blocks of 1024 bytes. A zero byte ends its block's text and the rest of
// that block is dropped, while later blocks are kept. In the fourth case the first block is 10
// 'a', the zero and 1013 'b', exactly 1024 bytes, so only the 10 'a' survive, followed by the 5
// 'c' of the next block. With two zeros, only the text before the first one counts.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceivedTextTable,
    testing::Values(
        BlockCase{"empty", "", ""},
        BlockCase{"no zero", "abc", "abc"},
        BlockCase{"longer than a block", filled('a', 3000), filled('a', 3000)},
        BlockCase{"zero drops the rest of its block",
                  filled('a', 10) + '\0' + filled('b', 1013) + filled('c', 5), filled('a', 10) + filled('c', 5)},
        BlockCase{"zero first in the second block",
                  filled('a', 1024) + '\0' + filled('b', 1023) + "tail", filled('a', 1024) + "tail"},
        BlockCase{"zero last in a block", filled('a', 1023) + '\0' + "next", filled('a', 1023) + "next"},
        BlockCase{"zero in the last short block", filled('a', 1024) + "xy" + '\0' + "z", filled('a', 1024) + "xy"},
        BlockCase{"two zeros in one block", QByteArray("a\0b\0c", 5), "a"}),
    [](const testing::TestParamInfo<BlockCase>& p) { return testName(p.param.name); });

// ---------------------------------------------------------------- parse

struct ParseCase {
    const char* name;
    QByteArray text;
    // For kinds Nothing and IntervalOnly, the fields the parser does not fill are left at 0 or
    // empty and are not compared.
    DownloadResult::Kind kind;
    int interval;
    int count;
    std::vector<std::pair<QString, QString>> entries;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ReadsTheListInOrder)
{
    const ParseCase& c = GetParam();
    const DownloadResult r = parseAdvertList(c.text);
    ASSERT_EQ(r.kind, c.kind);
    if (c.kind == DownloadResult::Kind::Nothing)
        return;
    EXPECT_EQ(r.interval, c.interval);
    if (c.kind == DownloadResult::Kind::IntervalOnly)
        return;
    EXPECT_EQ(r.count, c.count);
    ASSERT_EQ(r.entries.size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
        // Entry numbers in the messages are 1-based, matching the list's own numbering.
        EXPECT_EQ(r.entries[i].text, c.entries[i].first) << "entry " << i + 1;
        EXPECT_EQ(r.entries[i].url, c.entries[i].second) << "entry " << i + 1;
    }
}

// Six CR LF lines announcing two entries with a 5000 ms period; several parse cases and the
// applyResult tests reuse it.
const QByteArray twoEntries = crlfLines({"<itv>5000</itv>", "<num>2</num>", "<add>first text</add>",
                                         "<add>second text</add>", "<url>first URL</url>",
                                         "<url>second URL</url>"});
const std::vector<std::pair<QString, QString>> twoExpected = {{"first text", "first URL"},
                                                              {"second text", "second URL"}};

// Element order does not matter: with the urls and the count first, the same entries result. When
// the two bytes after "</add>" on a shared line are dropped, the second text loses its start and
// reads as empty. A count that is not a plain number gives IntervalOnly, and a bad or unclosed
// interval gives Nothing. A negative count becomes 0, and missing elements leave empty strings up
// to the announced count. "$3E8" shows that hex intervals are read, and markup inside add stays as
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTable,
    testing::Values(
        ParseCase{"two entries", twoEntries, DownloadResult::Kind::List, 5000, 2, twoExpected},
        ParseCase{"alternation", crlfLines({"<itv>5000</itv>", "<num>2</num>", "<add>first text</add>",
                                            "<url>first URL</url>", "<add>second text</add>",
                                            "<url>second URL</url>"}),
                  DownloadResult::Kind::List, 5000, 2, twoExpected},
        ParseCase{"urls before texts and count last",
                  crlfLines({"<url>first URL</url>", "<url>second URL</url>", "<add>first text</add>",
                             "<add>second text</add>", "<itv>5000</itv>", "<num>2</num>"}),
                  DownloadResult::Kind::List, 5000, 2, twoExpected},
        ParseCase{"both add elements on one line",
                  crlfLines({"<itv>5000</itv>", "<num>2</num>", "<add>first text</add><add>second text</add>",
                             "<url>first URL</url>", "<url>second URL</url>"}),
                  DownloadResult::Kind::List, 5000, 2, {{"first text", "first URL"}, {"", "second URL"}}},
        ParseCase{"num with a trailing blank",
                  crlfLines({"<itv>5000</itv>", "<num>2 </num>", "<add>a</add>", "<url>u</url>"}),
                  DownloadResult::Kind::IntervalOnly, 5000, 0, {}},
        ParseCase{"num missing", crlfLines({"<itv>4000</itv>", "<add>a</add>"}),
                  DownloadResult::Kind::IntervalOnly, 4000, 0, {}},
        ParseCase{"itv zero", crlfLines({"<itv>0</itv>", "<num>1</num>", "<add>a</add>", "<url>u</url>"}),
                  DownloadResult::Kind::List, 0, 1, {{"a", "u"}}},
        ParseCase{"one entry", crlfLines({"<itv>$3E8</itv>", "<num>1</num>", "<add>only</add>", "<url>u</url>"}),
                  DownloadResult::Kind::List, 1000, 1, {{"only", "u"}}},
        ParseCase{"count zero", crlfLines({"<itv>5000</itv>", "<num>0</num>", "<add>a</add>"}),
                  DownloadResult::Kind::List, 5000, 0, {}},
        ParseCase{"negative count", crlfLines({"<itv>5000</itv>", "<num>-3</num>", "<add>a</add>"}),
                  DownloadResult::Kind::List, 5000, 0, {}},
        ParseCase{"fewer elements than announced",
                  crlfLines({"<itv>5000</itv>", "<num>3</num>", "<add>a</add>", "<url>u</url>", "<url>v</url>"}),
                  DownloadResult::Kind::List, 5000, 3, {{"a", "u"}, {"", "v"}, {"", ""}}},
        // The first add runs to the only closing tag; nothing is left for the second.
        ParseCase{"add without its closing tag",
                  crlfLines({"<itv>5000</itv>", "<num>2</num>", "<add>first", "<add>second</add>",
                             "<url>u1</url>", "<url>u2</url>"}),
                  DownloadResult::Kind::List, 5000, 2, {{"first\r\n<add>second", "u1"}, {"", "u2"}}},
        ParseCase{"itv without its closing tag", crlfLines({"<itv>5000", "<num>2</num>"}),
                  DownloadResult::Kind::Nothing, 0, 0, {}},
        ParseCase{"error page",
                  "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>\r\n",
                  DownloadResult::Kind::Nothing, 0, 0, {}},
        ParseCase{"itv not a number", crlfLines({"<itv>soon</itv>", "<num>1</num>"}),
                  DownloadResult::Kind::Nothing, 0, 0, {}},
        ParseCase{"empty body", "", DownloadResult::Kind::Nothing, 0, 0, {}},
        ParseCase{"CP932 text is decoded",
                  crlfLines({"<itv>5000</itv>", "<num>1</num>", "<add>\x82\xd2\x82\xe9\x82\xdb\x83\x81\x83\x82</add>",
                             "<url>https://example.test/\x83\x81</url>"}),
                  DownloadResult::Kind::List, 5000, 1,
                  {{QString::fromUtf8("ぴるぽメモ"), QString::fromUtf8("https://example.test/メ")}}},
        ParseCase{"rich text stays text", crlfLines({"<itv>1</itv>", "<num>1</num>", "<add><b>&lt;bold&gt;</b></add>"}),
                  DownloadResult::Kind::List, 1, 1, {{"<b>&lt;bold&gt;</b>", ""}}}),
    [](const testing::TestParamInfo<ParseCase>& p) { return testName(p.param.name); });

// Announces one count but writes the given number of add elements followed by as many url
// elements, so the two can disagree; interval is inserted as given, for example "5000".
QByteArray listOf(int announced, int elements, const char* interval = "5000")
{
    QByteArray text = "<itv>" + QByteArray(interval) + "</itv>\r\n<num>" + QByteArray::number(announced) + "</num>\r\n";
    for (int i = 1; i <= elements; ++i)
        text += "<add>advert " + QByteArray::number(i) + "</add>\r\n";
    for (int i = 1; i <= elements; ++i)
        text += "<url>https://example.test/" + QByteArray::number(i) + "</url>\r\n";
    return text;
}

// For any announced count from 499 up, even INT32_MAX, with 600 elements present, the list holds
// 499 entries and ends with the 499th pair.
TEST(AdvertParse, ListAnnouncingMoreThanTheCapacityIsCutAt499)
{
    for (int announced : {499, 500, 600, 2147483647}) {
        const DownloadResult r = parseAdvertList(listOf(announced, 600));
        ASSERT_EQ(r.kind, DownloadResult::Kind::List);
        EXPECT_EQ(r.count, 499) << announced;
        ASSERT_EQ(r.entries.size(), 499u);
        EXPECT_EQ(r.entries.back().text, QStringLiteral("advert 499"));
        EXPECT_EQ(r.entries.back().url, QStringLiteral("https://example.test/499"));
    }
}

// Sixty entries make the text longer than three blocks, so the parse only succeeds if receivedText
// joins the blocks in order.
TEST(AdvertParse, ListLongerThanOneBlockIsJoinedBeforeParsing)
{
    const QByteArray raw = listOf(60, 60);
    ASSERT_GT(raw.size(), 3 * readBlockSize);
    const DownloadResult r = parseAdvertList(receivedText(raw));
    ASSERT_EQ(r.kind, DownloadResult::Kind::List);
    ASSERT_EQ(r.count, 60);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(r.entries[size_t(i)].text, QStringLiteral("advert %1").arg(i + 1));
        EXPECT_EQ(r.entries[size_t(i)].url, QStringLiteral("https://example.test/%1").arg(i + 1));
    }
}

// The 'x' padding fills the first block to exactly readBlockSize bytes. The zero drops
// "<add>lost</add>" and the padding, so "kept" is closed by the "</add>" that starts the second
// block, and the list reads kept, second.
TEST(AdvertParse, ZeroByteInsideABlockDropsTheRestOfThatBlock)
{
    QByteArray raw = "<itv>5000</itv>\r\n<num>2</num>\r\n<add>kept";
    raw += '\0';
    raw += "<add>lost</add>\r\n";
    raw += QByteArray(readBlockSize - int(raw.size()), 'x');
    raw += "</add>\r\n<add>second</add>\r\n<url>u1</url>\r\n<url>u2</url>\r\n";
    const DownloadResult r = parseAdvertList(receivedText(raw));
    ASSERT_EQ(r.kind, DownloadResult::Kind::List);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].text, QStringLiteral("kept"));
    EXPECT_EQ(r.entries[1].text, QStringLiteral("second"));
    EXPECT_EQ(r.entries[1].url, QStringLiteral("u2"));
}

// ---------------------------------------------------------------- applying results

DownloadResult listResult(int interval, std::vector<std::pair<QString, QString>> entries)
{
    DownloadResult r;
    r.kind = DownloadResult::Kind::List;
    r.interval = interval;
    r.count = int(entries.size());
    for (auto& [text, url] : entries)
        r.entries.push_back({text, url});
    return r;
}

// A new list has ready false and a 1000 ms interval. Entries are numbered from 1, so after the
// two-entry list, entry 0 is still empty.
TEST(AdvertApply, CompleteListFillsItsEntriesAndSetsReady)
{
    AdvertList list;
    ASSERT_FALSE(list.ready);
    EXPECT_EQ(list.interval, 1000);
    applyResult(list, parseAdvertList(twoEntries));
    EXPECT_TRUE(list.ready);
    EXPECT_EQ(list.interval, 5000);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[1].text, QStringLiteral("first text"));
    EXPECT_EQ(list.entries[2].url, QStringLiteral("second URL"));
    EXPECT_TRUE(list.entries[0].text.isEmpty());
}

// A Nothing result changes nothing, and an IntervalOnly result changes only the interval: count
// and entries stay, and on a fresh list ready stays false.
TEST(AdvertApply, PartialResultsChangeOnlyWhatTheyRead)
{
    AdvertList list;
    applyResult(list, parseAdvertList(twoEntries));
    const AdvertList before = list;

    applyResult(list, parseAdvertList("<html>error</html>"));
    EXPECT_EQ(list.interval, before.interval);
    EXPECT_EQ(list.count, before.count);

    applyResult(list, parseAdvertList(crlfLines({"<itv>7000</itv>", "<num>x</num>", "<add>new</add>"})));
    EXPECT_EQ(list.interval, 7000);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.entries[1].text, QStringLiteral("first text"));
    EXPECT_TRUE(list.ready);

    AdvertList fresh;
    applyResult(fresh, parseAdvertList(crlfLines({"<itv>7000</itv>", "<num>2 </num>"})));
    EXPECT_EQ(fresh.interval, 7000);
    EXPECT_FALSE(fresh.ready);
}

// Count 0 leaves the old entries in place, and rotate with no entries keeps showing entry 1, so
// "first text" is still on show.
TEST(AdvertApply, CountZeroKeepsWhatTheFirstEntryHeld)
{
    AdvertList list;
    applyResult(list, parseAdvertList(twoEntries));
    applyResult(list, listResult(2000, {}));
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.interval, 2000);
    EXPECT_EQ(rotate(list).text, QStringLiteral("first text"));
}

// A fallback sets an hour's interval and count 0, and rewrites only entry 1 to an empty text that
// points at the fallback page. A later list restores the count but not bannerEnabled, and a
// fallback on a fresh list leaves ready false.
TEST(AdvertApply, FallbackEmptiesTheListAndDisablesTheBannerForGood)
{
    AdvertList list;
    applyResult(list, parseAdvertList(twoEntries));
    applyResult(list, fallbackResult(QUrl("https://maker.test/pirupomemo/")));
    EXPECT_EQ(list.interval, 3600000);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(list.entries[1].text.isEmpty());
    EXPECT_EQ(list.entries[1].url, QStringLiteral("https://maker.test/pirupomemo/"));
    EXPECT_EQ(list.entries[2].text, QStringLiteral("second text"));   // beyond the count, untouched
    EXPECT_TRUE(list.ready);   // once set, never cleared
    EXPECT_FALSE(list.bannerEnabled);

    applyResult(list, parseAdvertList(twoEntries));
    EXPECT_EQ(list.count, 2);
    EXPECT_FALSE(list.bannerEnabled);

    AdvertList fresh;
    applyResult(fresh, fallbackResult(QUrl("https://maker.test/pirupomemo/")));
    EXPECT_FALSE(fresh.ready);
}

// ---------------------------------------------------------------- rotation

struct RotationCase {
    const char* name;
    int count;
    // start is the index before the first rotate, and shown lists the 1-based entry numbers that
    // each call must return.
    int start;
    std::vector<int> shown;
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class RotationTable : public testing::TestWithParam<RotationCase> {};

TEST_P(RotationTable, ShowsEntriesInTurn)
{
    const RotationCase& c = GetParam();
    AdvertList list;
    list.count = c.count;
    list.index = c.start;
    // Each entry's text is its own number, so the text rotate returns tells which entry it picked.
    for (int i = 1; i <= maxEntries; ++i)
        list.entries[size_t(i)].text = QString::number(i);
    std::vector<int> shown;
    for (size_t i = 0; i < c.shown.size(); ++i)
        shown.push_back(rotate(list).text.toInt());
    EXPECT_EQ(shown, c.shown);
}

// rotate moves the index on before showing and wraps to 1 once it passes count, so from index 1
// with two entries it shows 2, then 1. An index of 7 left over from a longer list is past 3, so
// the first step shows 1. With count 0 it shows entry 1 every time.
INSTANTIATE_TEST_SUITE_P(
    Table, RotationTable,
    testing::Values(RotationCase{"two entries start with the second", 2, 1, {2, 1, 2, 1, 2}},
                    RotationCase{"three entries", 3, 1, {2, 3, 1, 2, 3, 1}},
                    RotationCase{"one entry", 1, 1, {1, 1, 1}},
                    RotationCase{"no entries", 0, 1, {1, 1}},
                    RotationCase{"index carried over past a shorter list", 3, 7, {1, 2, 3, 1}},
                    RotationCase{"full list wraps", 499, 498, {499, 1, 2}}),
    [](const testing::TestParamInfo<RotationCase>& p) { return testName(p.param.name); });

// ---------------------------------------------------------------- opening URLs

struct UrlCase {
    const char* url;
    const char* opens;   // nullptr: nothing is opened
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class UrlTable : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTable, OnlyHttpAndHttpsAreOpened)
{
    const UrlCase& c = GetParam();
    const std::optional<QUrl> url = urlToOpen(QString::fromUtf8(c.url));
    if (!c.opens) {
        // gtest evaluates the streamed message only when the expectation fails, that is when url
        // holds a value, so the dereference shows what the text was turned into.
        EXPECT_FALSE(url.has_value()) << c.url << " -> " << url->toString().toStdString();
        return;
    }
    ASSERT_TRUE(url.has_value()) << c.url;
    EXPECT_EQ(url->toString(), QString::fromUtf8(c.opens));
}

// Only http and https addresses with a host are opened. The scheme and host come back in lower
// case and the path is kept, non-ASCII included. Addresses without a scheme or host, with a blank
// in the host, or with any other scheme give nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlTable,
    testing::Values(UrlCase{"http://example.test/a?b=1", "http://example.test/a?b=1"},
                    UrlCase{"https://example.test", "https://example.test"},
                    UrlCase{"HTTPS://Example.TEST/x", "https://example.test/x"},
                    UrlCase{"https://example.test/メモ", "https://example.test/メモ"},
                    UrlCase{"", nullptr}, UrlCase{"ftp://example.test/f", nullptr},
                    UrlCase{"javascript:alert(1)", nullptr}, UrlCase{"file:///etc/passwd", nullptr},
                    UrlCase{"mailto:a@example.test", nullptr}, UrlCase{"data:text/html,<b>x</b>", nullptr},
                    UrlCase{"//example.test/a", nullptr}, UrlCase{"example.test", nullptr},
                    UrlCase{"http://", nullptr}, UrlCase{"http:/path", nullptr},
                    UrlCase{"http://exa mple.test/", nullptr}, UrlCase{"first URL", nullptr},
                    UrlCase{"smb://host/share", nullptr}));

// ---------------------------------------------------------------- server addresses

struct BaseCase {
    const char* text;
    const char* base;   // "" for refused
};

void PrintTo(const BaseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ServerBaseTable : public testing::TestWithParam<BaseCase> {};

TEST_P(ServerBaseTable, KeepsSchemeHostAndPortOfHttpAddresses)
{
    // A refused text gives an empty QUrl, whose string is "", matching the refused cases.
    EXPECT_EQ(serverBaseFrom(QString::fromUtf8(GetParam().text)).toString(), QString::fromUtf8(GetParam().base));
}

// Path and query are dropped, an explicit port is kept even when it is the scheme's default, and
// the scheme and host are lower-cased.
INSTANTIATE_TEST_SUITE_P(Table, ServerBaseTable,
                         testing::Values(BaseCase{"http://127.0.0.1:8765", "http://127.0.0.1:8765"},
                                         BaseCase{"https://maker.test/some/path?q", "https://maker.test"},
                                         BaseCase{"HTTPS://Maker.Test:443/", "https://maker.test:443"},
                                         BaseCase{"ftp://maker.test", ""}, BaseCase{"maker.test", ""},
                                         BaseCase{"", ""}, BaseCase{"file:///tmp", ""}));

TEST(AdvertSource, EnvironmentOverridesTheBuiltInServer)
{
    // qgetenv gives a null array for an unset variable, so the restore at the end can tell unset
    // from empty and put back the exact earlier state.
    const QByteArray saved = qgetenv(baseEnvironmentVariable);
    qunsetenv(baseEnvironmentVariable);
    const QUrl builtIn = serverBase();
    EXPECT_TRUE(builtIn.isValid());
    EXPECT_FALSE(builtIn.host().isEmpty());

    qputenv(baseEnvironmentVariable, "http://127.0.0.1:8765");
    // The list, home and fallback addresses are all built on the overriding base; the home page
    // has no trailing slash and the fallback page has one.
    EXPECT_EQ(listUrl(serverBase()).toString(), QStringLiteral("http://127.0.0.1:8765/pirupomemo/pirupomemoadd/pirupo.add"));
    EXPECT_EQ(homePageUrl(serverBase()).toString(), QStringLiteral("http://127.0.0.1:8765/pirupomemo"));
    EXPECT_EQ(fallbackPageUrl(serverBase()).toString(), QStringLiteral("http://127.0.0.1:8765/pirupomemo/"));

    // A value that is not an http or https address is ignored, and the built-in server is used
    // again.
    qputenv(baseEnvironmentVariable, "not a server");
    EXPECT_EQ(serverBase(), builtIn);

    if (saved.isNull())
        qunsetenv(baseEnvironmentVariable);
    else
        qputenv(baseEnvironmentVariable, saved);
}

} // namespace
