// Memo file format, new names, and the journalled save under injected faults.
#include "store/memo_file.h"
#include "support/faulty_file_ops.h"
#include "support/left_journal.h"
#include "support/pipe_guard.h"
#include "support/temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>
#include <sys/mount.h>
#include <sys/stat.h>

using platform::FileOpError;
using platform::FileOps;
using platform::readWholeFile;
using platform::realFileOps;

namespace {

using memofile::WriteResult;

// Takes the length explicitly, so bytes after an embedded NUL are kept instead of ending the array
// there.
QByteArray bytesOf(const char* s, qsizetype n) { return QByteArray(s, n); }
// sizeof counts the literal's closing NUL, which the minus one drops. BYTES("ab\0cd") therefore
// gives five bytes, where the const char* constructor would stop after two.
#define BYTES(s) bytesOf(s, sizeof(s) - 1)

// With no length, fromUtf16 reads up to the first zero unit, so these literals cannot carry a NUL;
// tests that need one build the QString with an explicit length.
QString str(const char16_t* s) { return QString::fromUtf16(s); }

// Memo text of `lines` CP932 lines, each naming its memo, version and line, so
// that any mix of two versions differs from both.
QByteArray memoBytes(char version, int lines)
{
    QString text;
    // Each line carries the version letter and its own index, so both the line count and the
    // version show in the bytes.
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("版%1 行%2 いろはにほへと ちりぬるを\n").arg(QLatin1Char(version)).arg(i);
    // Going through encodeMemo yields CR LF breaks and CP932 bytes, the same form a save writes.
    return memofile::encodeMemo(text);
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    // A path that cannot be stat'ed gives 0. The tests compare inodes taken before and after a
    // save to tell an in-place rewrite from a replacement of the file.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList filesIn(const QString& folder)
{
    // Hidden entries are listed, so a dot-named leftover of a save would be counted. Folders are
    // not listed, and neither are pipes, since QDir::System is not set.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Table rows print as their names in failure messages.
template <typename Row>
    requires requires(const Row& r) { r.name; }
// gtest finds this by argument-dependent lookup for row types declared in this unnamed namespace.
// The requires clause limits it to rows with a name member, so Fault gets its own overload below.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

// ---------------------------------------------------------------------------
// Format

struct DecodeCase {
    // bytes is what the file holds and text is the sheet text decodeMemo must give. name also
    // becomes the test-name suffix through the generator at the instantiation.
    const char* name;
    QByteArray bytes;
    const char16_t* text;
};

class DecodeMemo : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeMemo, GivesSheetText)
{
    EXPECT_EQ(memofile::decodeMemo(GetParam().bytes), str(GetParam().text));
}

// CR LF, a lone CR and a lone LF each become one LF, and only CR followed by LF pairs, so "\n\r"
// is two breaks and "\r\r\n" is a lone CR then a CR LF. The first NUL ends the text. A lead byte
// with no valid trail becomes U+FFFD, and the break or NUL after it still takes effect. A trail
// byte equal to ASCII backslash stays part of its character.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeMemo,
    testing::Values(
        DecodeCase{"crlf", BYTES("a\r\nb\r\n"), u"a\nb\n"},
        DecodeCase{"lf_only", BYTES("a\nb\nc"), u"a\nb\nc"},
        DecodeCase{"lone_cr", BYTES("a\rb\r"), u"a\nb\n"},
        DecodeCase{"mixed", BYTES("a\r\n\r\nb\rc\n\n"), u"a\n\nb\nc\n\n"},
        DecodeCase{"cr_then_crlf", BYTES("a\r\r\nb"), u"a\n\nb"},
        DecodeCase{"lf_then_cr", BYTES("a\n\rb"), u"a\n\nb"},
        DecodeCase{"nul_ends_text", BYTES("ab\0cd\r\n"), u"ab"},
        DecodeCase{"nul_first", BYTES("\0abc"), u""},
        DecodeCase{"empty", QByteArray(), u""},
        DecodeCase{"kana_and_kanji", BYTES("\x82\xa0\x83\x41\x95\x5c\xb1"), u"あア表ｱ"},
        DecodeCase{"trail_byte_is_backslash", BYTES("\x95\x5c\r\n\x95\x5c"), u"表\n表"},
        DecodeCase{"lead_byte_before_break", BYTES("\x82\r\nx"), u"\ufffd\nx"},
        DecodeCase{"lead_byte_at_end", BYTES("ab\x82"), u"ab\ufffd"},
        DecodeCase{"lead_byte_before_nul", BYTES("ab\x82\0zz"), u"ab\ufffd"}),
    [](const auto& p) { return std::string(p.param.name); });

struct EncodeCase {
    const char* name;
    const char16_t* text;
    QByteArray bytes;
    // The flag encodeMemo must report: whether every character had a CP932 form.
    bool lossless;
};

class EncodeMemo : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeMemo, GivesFileBytes)
{
    // The flag starts as the opposite of the expected value, so the check passes only if
    // encodeMemo actually writes it.
    bool lossless = !GetParam().lossless;
    EXPECT_EQ(memofile::encodeMemo(str(GetParam().text), &lossless), GetParam().bytes);
    EXPECT_EQ(lossless, GetParam().lossless);
}

// Every LF becomes CR LF, a lone CR counts as one break, nothing is added at the end and no
// byte-order mark is written. Any character without a CP932 form, including U+FFFD left by
// undecodable bytes, is written as '?' and clears lossless. In a\U0001F600b한, the emoji and the
// Hangul syllable each become one '?'.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeMemo,
    testing::Values(
        EncodeCase{"lf_becomes_crlf", u"a\nb", BYTES("a\r\nb"), true},
        EncodeCase{"final_break_kept", u"a\n", BYTES("a\r\n"), true},
        EncodeCase{"no_final_break_added", u"a", BYTES("a"), true},
        EncodeCase{"blank_lines", u"\n\n", BYTES("\r\n\r\n"), true},
        EncodeCase{"empty", u"", QByteArray(), true},
        EncodeCase{"stray_cr_is_one_break", u"a\rb\r\nc", BYTES("a\r\nb\r\nc"), true},
        EncodeCase{"cp932_without_bom", u"表あｱ", BYTES("\x95\x5c\x82\xa0\xb1"), true},
        EncodeCase{"unencodable_shown_as_question_mark", u"a\U0001F600b한", BYTES("a?b?"), false},
        EncodeCase{"replacement_char_from_bad_bytes", u"x\ufffd", BYTES("x?"), false}),
    [](const auto& p) { return std::string(p.param.name); });

struct SurviveCase {
    const char* name;
    QByteArray bytes;
    bool unchanged;
};

// savesUnchanged tells whether loading these bytes and saving the sheet text gives the file back.
// Invalid trail bytes, a dangling lead byte, any NUL (even a final one, which the sheet drops) and
// UTF-8 bytes all fail.
class SavesUnchanged : public testing::TestWithParam<SurviveCase> {};

TEST_P(SavesUnchanged, TellsWhetherSavingTheTextGivesTheFileBack)
{
    EXPECT_EQ(memofile::savesUnchanged(GetParam().bytes), GetParam().unchanged);
}

// Line ends are always written as CR LF: rewriting them is no loss.
INSTANTIATE_TEST_SUITE_P(
    Table, SavesUnchanged,
    testing::Values(
        SurviveCase{"crlf_text", BYTES("a\r\nb"), true},
        SurviveCase{"lf_and_lone_cr", BYTES("a\nb\rc\r\n"), true},
        SurviveCase{"empty", QByteArray(), true},
        SurviveCase{"kana_kanji_backslash_trail", BYTES("\x82\xa0\x95\x5c\xb1"), true},
        SurviveCase{"invalid_trail", BYTES("a\x81\x20" "b"), false},
        SurviveCase{"lead_byte_at_end", BYTES("ab\x82"), false},
        SurviveCase{"nul_hides_the_rest", BYTES("ab\0cd"), false},
        SurviveCase{"nul_at_the_end", BYTES("ab\0"), false},
        SurviveCase{"utf8_text", BYTES("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88"), false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(EncodeMemo, NulWouldHideTheRestSoIsReplaced)
{
    bool lossless = true;
    // The length 3 keeps the NUL inside the QString. Written as it stands, it would end the text
    // at the next load, since decoding stops at the first NUL.
    EXPECT_EQ(memofile::encodeMemo(QString::fromUtf16(u"a\0b", 3), &lossless), BYTES("a?b"));
    EXPECT_FALSE(lossless);
}

// Half a surrogate pair (pasted from a broken source) is one unheld character:
// it never takes the character after it, least of all half a line break.
TEST(EncodeMemo, HalfASurrogatePairIsOneQuestionMark)
{
    // The rows are a high surrogate before a line break, a lone high before a letter, a lone low,
    // a lone high at the end, and a lone high before a valid pair. In the last row 0xD83D 0xDE00
    // still join as U+1F600, which has no CP932 form either, so two '?' come before z.
    const struct {
        std::vector<char16_t> units;
        QByteArray bytes;
    } cases[] = {
        {{u'a', 0xD83D, u'\n', u'b'}, BYTES("a?\r\nb")},
        {{0xD83D, u'x'}, BYTES("?x")},
        {{u'x', 0xDE00, u'y'}, BYTES("x?y")},
        {{0xD83D}, BYTES("?")},
        {{0xD83D, 0xD83D, 0xDE00, u'z'}, BYTES("??z")},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.units.data(), qsizetype(c.units.size()));
        bool lossless = true;
        // The expected bytes are printed so a failing row can be told apart.
        EXPECT_EQ(memofile::encodeMemo(text, &lossless), c.bytes) << c.bytes.toStdString();
        EXPECT_FALSE(lossless);
    }
}

class FileTest : public testing::Test {
protected:
    // A fresh folder for each test, removed along with the fixture.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

// A file goes through load, the sheet, and a save back over itself.
struct RoundTripCase {
    const char* name;
    QByteArray file;
    QByteArray saved;
};

class MemoRoundTrip : public FileTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(MemoRoundTrip, SavesWhatTheSheetShowed)
{
    const QString memo = path("memo.TXT");
    writeFile(memo, GetParam().file);
    QString text;
    ASSERT_TRUE(memofile::loadMemo(realFileOps(), memo, text));
    // The temporary folder doubles as the journal folder. The sheet text is encoded again, just as
    // a save would do, and written back over the same file.
    const WriteResult r = memofile::writeMemo(realFileOps(), dir.path(), memo,
                                              memofile::encodeMemo(text));
    // On failure the message shows which step of the save failed.
    ASSERT_TRUE(r.ok()) << r.step.toStdString();
    EXPECT_EQ(readFile(memo), GetParam().saved);
}

// Files already in CR LF, with or without a final break, come back byte for byte. LF and lone CR
// breaks become CR LF, and everything after a NUL is lost. In the last row 0xFF and the dangling
// lead 0x82 each come back as one '?'.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoRoundTrip,
    testing::Values(
        RoundTripCase{"crlf_unchanged", BYTES("a\r\n\r\nb\r\n"), BYTES("a\r\n\r\nb\r\n")},
        RoundTripCase{"no_final_break_unchanged", BYTES("\x82\xa0\r\n\x95\x5c"),
                      BYTES("\x82\xa0\r\n\x95\x5c")},
        RoundTripCase{"zero_bytes", QByteArray(), QByteArray()},
        RoundTripCase{"lf_only_to_crlf", BYTES("a\nb\n"), BYTES("a\r\nb\r\n")},
        RoundTripCase{"lone_cr_to_crlf", BYTES("a\rb"), BYTES("a\r\nb")},
        RoundTripCase{"nul_cuts", BYTES("a\r\nb\0garbage"), BYTES("a\r\nb")},
        RoundTripCase{"invalid_bytes_become_question_marks", BYTES("a\xff\x82"), BYTES("a??")}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FileTest, TenMegabyteMemoLoadsWhole)
{
    const QString line = QStringLiteral("ぴるぽメモの十メガバイト試験 0123456789\n");
    const QByteArray lineBytes = memofile::encodeMemo(line);
    // Enough whole lines to pass 10 MiB: the byte count divided by one encoded line, rounded down,
    // plus one. The memo is then just over ten megabytes whatever a line's encoded size.
    const int lines = int(10 * 1024 * 1024 / lineBytes.size()) + 1;
    const QString memo = path("big.TXT");
    writeFile(memo, lineBytes.repeated(lines));
    QString text;
    ASSERT_TRUE(memofile::loadMemo(realFileOps(), memo, text));
    EXPECT_EQ(text, line.repeated(lines));
}

TEST_F(FileTest, MissingFileDoesNotLoad)
{
    QString text = QStringLiteral("unchanged");
    EXPECT_FALSE(memofile::loadMemo(realFileOps(), path("none.TXT"), text));
}

// ---------------------------------------------------------------------------
// Names

struct NameCase {
    // A local date and time, and the file name memoFileName must give for it.
    QDate date;
    QTime time;
    const char* name;
};

class MemoFileName : public testing::TestWithParam<NameCase> {};

TEST_P(MemoFileName, FifteenDigitsAndTxt)
{
    const QDateTime local(GetParam().date, GetParam().time);
    EXPECT_EQ(memofile::memoFileName(local), QLatin1String(GetParam().name));
}

// The name is yyyyMMddhhmmss followed by one digit of tenths, cut off rather than rounded: 480 ms
// gives 4, 999 ms gives 9, 99 ms gives 0 and 100 ms gives 1. That makes 4+2+2+2+2+2+1 = 15 digits.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoFileName,
    testing::Values(NameCase{{2001, 12, 25}, {9, 3, 7, 480}, "200112250903074.TXT"},
                    NameCase{{2026, 12, 12}, {9, 30, 7, 400}, "202612120930074.TXT"},
                    NameCase{{1999, 1, 1}, {0, 0, 0, 0}, "199901010000000.TXT"},
                    NameCase{{2024, 2, 29}, {23, 59, 59, 999}, "202402292359599.TXT"},
                    NameCase{{2010, 7, 4}, {13, 5, 9, 99}, "201007041305090.TXT"},
                    NameCase{{2010, 7, 4}, {13, 5, 9, 100}, "201007041305091.TXT"}));

struct CollisionCase {
    const char* name;
    QDateTime start;
    // Names made before the call; each file holds "taken " plus its name, so any overwrite shows.
    std::vector<const char*> taken;
    const char* expected;
};

class NewMemoName : public FileTest, public testing::WithParamInterface<CollisionCase> {};

TEST_P(NewMemoName, TakesNextFreeTenthAndKeepsOthers)
{
    const CollisionCase& c = GetParam();
    for (const char* name : c.taken)
        writeFile(path(name), QByteArray("taken ") + name);
    QString created;
    const WriteResult r = memofile::createNewMemo(realFileOps(), dir.path() + QLatin1Char('/'),
                                                  c.start, "new text", created);
    ASSERT_TRUE(r.ok()) << r.step.toStdString();
    EXPECT_EQ(created, path(c.expected));
    EXPECT_EQ(readFile(created), "new text");
    for (const char* name : c.taken)
        EXPECT_EQ(readFile(path(name)), QByteArray("taken ") + name);
    // Exactly one file more: the new memo, with nothing else left beside it.
    EXPECT_EQ(filesIn(dir.path()).size(), qsizetype(c.taken.size() + 1));
}

// Each taken name moves the try 100 ms on, to the next tenth. From .950 with …079 taken it lands
// on …080 in the next second, and from the last tenth of a year it rolls over into the first name
// of the next year.
INSTANTIATE_TEST_SUITE_P(
    Table, NewMemoName,
    testing::Values(
        CollisionCase{"free", QDateTime({2001, 12, 25}, {9, 3, 7, 480}), {}, "200112250903074.TXT"},
        CollisionCase{"one_taken", QDateTime({2001, 12, 25}, {9, 3, 7, 480}),
                      {"200112250903074.TXT"}, "200112250903075.TXT"},
        CollisionCase{"two_taken", QDateTime({2001, 12, 25}, {9, 3, 7, 480}),
                      {"200112250903074.TXT", "200112250903075.TXT"}, "200112250903076.TXT"},
        CollisionCase{"into_next_second", QDateTime({2001, 12, 25}, {9, 3, 7, 950}),
                      {"200112250903079.TXT"}, "200112250903080.TXT"},
        CollisionCase{"into_next_year", QDateTime({2001, 12, 31}, {23, 59, 59, 900}),
                      {"200112312359599.TXT"}, "200201010000000.TXT"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(FileTest, NewMemoGivesUpAfterBoundedTriesWithoutOverwriting)
{
    QDateTime t({2001, 12, 25}, {9, 3, 7, 0});
    // 100 names in a row are taken, one per tenth from the start time onward, each holding "old".
    for (int i = 0; i < 100; ++i, t = t.addMSecs(100))
        writeFile(path(memofile::memoFileName(t)), "old");
    QString created;
    const WriteResult r = memofile::createNewMemo(
        realFileOps(), dir.path(), QDateTime({2001, 12, 25}, {9, 3, 7, 0}), "new", created);
    // The search gives up with Exists. The 101st tenth is free, so this passes only if no more
    // than these 100 names are tried.
    EXPECT_EQ(r.error, FileOpError::Exists);
    EXPECT_TRUE(created.isEmpty());
    const QStringList files = filesIn(dir.path());
    // No new file and no leftover: still exactly the 100 old ones.
    EXPECT_EQ(files.size(), 100);
    for (const QString& f : files)
        EXPECT_EQ(readFile(path(f)), "old") << f.toStdString();
}

TEST_F(FileTest, NewMemoReturnsOtherErrorsAtOnce)
{
    // No fault is injected here; the error comes from the folder that does not exist.
    FaultyFileOps ops;
    QString created;
    const WriteResult r = memofile::createNewMemo(ops, path("missing/"),
                                                  QDateTime({2001, 1, 1}, {0, 0}), "x", created);
    EXPECT_EQ(r.error, FileOpError::NotFound);
    // The log holds one createExclusive: only Exists moves on to the next name, and any other
    // error ends the search at once.
    EXPECT_EQ(ops.log(), std::vector<std::string>{"createExclusive"});
}

TEST_F(FileTest, CreateMemoNeverReplacesAFile)
{
    writeFile(path("a.TXT"), "keep me");
    // createMemo makes the file only if none exists; an existing one gives Exists and keeps its
    // bytes.
    const WriteResult r = memofile::createMemo(realFileOps(), path("a.TXT"), "other");
    EXPECT_EQ(r.error, FileOpError::Exists);
    EXPECT_EQ(readFile(path("a.TXT")), "keep me");
}

// ---------------------------------------------------------------------------
// Saving

struct Fault {
    int call = 0;          // fail this call (all operations counted from 1)
    // The error given to the failed call; when shortWrite is set, expected() ignores it.
    FileOpError error = FileOpError::None;
    int shortWrite = 0;    // or cut this write (writeAt calls counted from 1)

    // Sets both the failing call and the cut write on ops. The rows in this file each set one of
    // the two and leave the other at zero.
    void applyTo(FaultyFileOps& ops) const
    {
        ops.failCall(call, error);
        ops.shortenWrite(shortWrite);
    }
    // A cut write is reported as ShortWrite whatever error is set; otherwise the injected error
    // itself comes back.
    FileOpError expected() const { return shortWrite ? FileOpError::ShortWrite : error; }
};

std::string faultName(const Fault& f)
{
    if (f.shortWrite)
        return "shortWrite" + std::to_string(f.shortWrite);
    // Indexed by int(error), so the order must follow FileOpError's values. A row gives names such
    // as NoSpace_at3 or shortWrite2, which become test-name suffixes.
    static const char* names[] = {"None", "Io", "NoSpace", "Access", "Exists", "NotFound",
                                  "ShortWrite", "Other"};
    return std::string(names[int(f.error)]) + "_at" + std::to_string(f.call);
}

// Fault has no name member, so the template above does not apply to it.
void PrintTo(const Fault& f, std::ostream* os) { *os << faultName(f); }

// Every operation of a save with each error kind, and each write cut short.
constexpr int maxCalls = 17;
// Four error kinds at each of calls 1 to 17 make 68 rows, and cutting the first or the second
// write adds two, for 70. Exists, ShortWrite and Other are never injected at a call.
std::vector<Fault> allFaults()
{
    std::vector<Fault> faults;
    for (FileOpError e : {FileOpError::Io, FileOpError::NoSpace, FileOpError::Access,
                          FileOpError::NotFound})
        for (int k = 1; k <= maxCalls; ++k)
            faults.push_back({k, e, 0});
    // Only writes 1 and 2 are cut, because a save without faults makes exactly two writeAt calls.
    for (int w = 1; w <= 2; ++w)
        faults.push_back({0, FileOpError::None, w});
    return faults;
}

class SaveTest : public FileTest {
protected:
    // dir in the base class is built before these initialisers run, so path() can be used here.
    // The memo lives in memos/ and the journals in data/.
    QString memo = path("memos/200112250903074.TXT");
    // The trailing '/' is kept: some tests append a file name to it directly, and FailurePlace
    // compares WriteResult::where with this exact string.
    QString journals = path("data/");
    void SetUp() override
    {
        // Both folders are made up front; the tests write into them without making them.
        QDir().mkpath(journals);
        QDir().mkpath(path("memos"));
    }
};

struct SizeCase {
    const char* name;
    QByteArray old;
    QByteArray fresh;
};

// Rows 0 (grow) and 1 (shrink) also feed SaveFaults and the fault-count check, so their order
// matters.
const SizeCase sizeCases[] = {
    {"grow", memoBytes('A', 3), memoBytes('B', 90)},
    {"shrink", memoBytes('A', 90), memoBytes('B', 3)},
    {"same_length", memoBytes('A', 20), memoBytes('B', 20)},
    {"to_empty", memoBytes('A', 20), QByteArray()},
    {"from_empty", QByteArray(), memoBytes('B', 20)},
};

class SaveSizes : public SaveTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(SaveSizes, RewritesInPlaceAndLeavesNoJournal)
{
    writeFile(memo, GetParam().old);
    const ino_t before = inodeOf(memo);
    const WriteResult r = memofile::writeMemo(realFileOps(), journals, memo, GetParam().fresh);
    ASSERT_TRUE(r.ok()) << r.step.toStdString();
    EXPECT_EQ(readFile(memo), GetParam().fresh);
    EXPECT_EQ(inodeOf(memo), before) << "the memo was replaced, not rewritten";
    // A save that succeeds removes its journal in every size case, including to and from an empty
    // memo.
    EXPECT_TRUE(filesIn(journals).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, SaveSizes, testing::ValuesIn(sizeCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveTest, FaultTableReachesEveryOperation)
{
    writeFile(memo, sizeCases[0].old);
    FaultyFileOps ops;
    ASSERT_TRUE(memofile::writeMemo(ops, journals, memo, sizeCases[0].fresh).ok());
    // Fewer calls than maxCalls means calls 1 to maxCalls in allFaults reach every operation of a
    // save, with room past the end.
    EXPECT_LT(ops.calls(), maxCalls);
    // The two writeAt calls are the journal's and the memo's own.
    EXPECT_EQ(std::count(ops.log().begin(), ops.log().end(), "writeAt"), 2);
}

// Both growing and shrinking saves run against all 70 faults, 140 tests in all.
class SaveFaults
    : public SaveTest,
      public testing::WithParamInterface<std::tuple<SizeCase, Fault>> {};

// Whatever single operation fails, the memo ends (after the start-up recovery)
// holding exactly the old or exactly the new text, in the same file. Which one
// is fixed by how far the journal got: once it stands, the new text wins.
TEST_P(SaveFaults, MemoHoldsOldOrNewText)
{
    const auto& [sizes, fault] = GetParam();
    writeFile(memo, sizes.old);
    const ino_t before = inodeOf(memo);

    FaultyFileOps ops;
    fault.applyTo(ops);
    const WriteResult r = memofile::writeMemo(ops, journals, memo, sizes.fresh);
    std::string trace;
    // The operations the save ran, in order, are attached to every failure below.
    for (const std::string& op : ops.log())
        trace += op + " ";
    SCOPED_TRACE(trace);

    // Calls numbered past the end of the save never fire, so that save must succeed normally.
    if (!ops.fired()) {
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(readFile(memo), sizes.fresh);
        return;
    }
    EXPECT_EQ(r.error, fault.expected());
    // A failed save always names the step that failed.
    EXPECT_FALSE(r.step.isEmpty());

    const auto& log = ops.log();
    // One-based position of the first rename, the call that puts the journal in place. With no
    // rename in the log, find gives the end, so the value is the log size plus one and every fired
    // call falls at or before it.
    const int journalStands = int(std::find(log.begin(), log.end(), "rename") - log.begin()) + 1;
    // A fault up to and including that rename must leave the memo's bytes as they were.
    if (ops.firedAt() <= journalStands) {
        EXPECT_EQ(readFile(memo), sizes.old) << "memo touched before the journal stood";
    }
    // A journal outlives its failed save only while the memo may be half
    // written: a memo left as it was has none, or the journal's text would go
    // over it at a later start without the user saving it again.
    const QByteArray left = readFile(memo);
    const bool journalLeft =
        !QDir(journals).entryList({"*.journal"}, QDir::Files | QDir::System).isEmpty();
    if (left == sizes.old) {
        EXPECT_FALSE(journalLeft) << "a journal outlives a save that left the memo untouched";
    }
    if (!journalLeft) {
        EXPECT_TRUE(left == sizes.old || left == sizes.fresh) << "a half-written memo has no journal";
    }

    // Recovery runs with real operations, as at the next start.
    memofile::recoverJournals(realFileOps(), journals);
    // A surviving journal puts the new text in place; without one the memo stays as the save left
    // it.
    EXPECT_EQ(readFile(memo), journalLeft ? sizes.fresh : left);
    // Recovery also writes in place: the memo is the same file throughout.
    EXPECT_EQ(inodeOf(memo), before);
    // No journal or temporary of one may remain; the message lists what is left.
    EXPECT_TRUE(filesIn(journals).isEmpty()) << filesIn(journals).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveFaults,
    testing::Combine(testing::Values(sizeCases[0], sizeCases[1]), testing::ValuesIn(allFaults())),
    [](const auto& p) {
        // Names read like grow_NoSpace_at3 or shrink_shortWrite2.
        return std::string(std::get<0>(p.param).name) + "_" + faultName(std::get<1>(p.param));
    });

TEST_F(SaveTest, MemoDeletedMeanwhileLeavesNoJournal)
{
    // The memo was never written, so the save finds no file to rewrite. It reports NotFound, does
    // not create the memo and leaves no journal.
    const WriteResult r = memofile::writeMemo(realFileOps(), journals, memo, memoBytes('B', 5));
    EXPECT_EQ(r.error, FileOpError::NotFound);
    EXPECT_FALSE(QFileInfo::exists(memo));
    EXPECT_TRUE(filesIn(journals).isEmpty());
}

// A save whose memo write failed leaves its journal; returns it (one file).
QString failMemoWrite(const QString& journals, const QString& memo, const QByteArray& text)
{
    FaultyFileOps ops;
    // The second write, the memo's own, is cut, so the journal stands complete while the memo is
    // half written.
    ops.shortenWrite(2);
    EXPECT_EQ(memofile::writeMemo(ops, journals, memo, text).error, FileOpError::ShortWrite);
    const QStringList left = filesIn(journals);
    EXPECT_EQ(left.size(), 1);
    // Returns an empty path when the count is not one, after the check above has already failed.
    return left.isEmpty() ? QString() : QDir(journals).filePath(left.first());
}

TEST_F(SaveTest, LaterSuccessfulSaveReplacesTheJournal)
{
    writeFile(memo, memoBytes('A', 10));
    failMemoWrite(journals, memo, memoBytes('B', 40));
    // A later successful save of the same memo drops the journal the failed one left, so there is
    // nothing to put back over C.
    ASSERT_TRUE(memofile::writeMemo(realFileOps(), journals, memo, memoBytes('C', 5)).ok());
    EXPECT_TRUE(filesIn(journals).isEmpty());
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals), 0);
    EXPECT_EQ(readFile(memo), memoBytes('C', 5));
}

TEST_F(SaveTest, JournalOfAnotherMemoWaitsForRecovery)
{
    const QString other = path("memos/other.TXT");
    writeFile(memo, memoBytes('A', 10));
    writeFile(other, memoBytes('X', 10));
    failMemoWrite(journals, memo, memoBytes('B', 40));
    // A successful save of another memo leaves this memo's journal alone.
    ASSERT_TRUE(memofile::writeMemo(realFileOps(), journals, other, memoBytes('Y', 30)).ok());
    EXPECT_EQ(filesIn(journals).size(), 1);
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals), 1);
    // The surviving journal still puts B back over the half-written memo.
    EXPECT_EQ(readFile(memo), memoBytes('B', 40));
    EXPECT_EQ(readFile(other), memoBytes('Y', 30));
}

// The memo is half written and its journal is the only whole text; a second
// save of it that fails before its own journal stands must not lose that one.
class ResaveFaults : public SaveTest, public testing::WithParamInterface<Fault> {};

TEST_P(ResaveFaults, EarlierJournalSurvives)
{
    writeFile(memo, memoBytes('A', 10));
    failMemoWrite(journals, memo, memoBytes('B', 40));
    // The memo is half written, so only the journal holds B whole.
    ASSERT_NE(readFile(memo), memoBytes('B', 40));

    FaultyFileOps ops;
    GetParam().applyTo(ops);
    // Every row fails the second save while it builds its own journal.
    EXPECT_FALSE(memofile::writeMemo(ops, journals, memo, memoBytes('C', 60)).ok());
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals), 1);
    // Recovery still restores B: the failed second save neither removed nor spoiled the first
    // journal.
    EXPECT_EQ(readFile(memo), memoBytes('B', 40));
}

// Calls 1-6 build the new journal (create, reserve, write, sync, close, rename).
INSTANTIATE_TEST_SUITE_P(Table, ResaveFaults,
                         testing::Values(Fault{1, FileOpError::NoSpace}, Fault{2, FileOpError::NoSpace},
                                         Fault{3, FileOpError::Io}, Fault{4, FileOpError::Io},
                                         Fault{5, FileOpError::Io}, Fault{6, FileOpError::Access},
                                         Fault{0, FileOpError::None, 1}),
                         [](const auto& p) { return faultName(p.param); });

class CreateFaults : public FileTest, public testing::WithParamInterface<Fault> {};

TEST_P(CreateFaults, FailedCreateLeavesNoFile)
{
    FaultyFileOps ops;
    GetParam().applyTo(ops);
    const WriteResult r = memofile::createMemo(ops, path("new.TXT"), memoBytes('N', 30));
    // Each row lies within a create's five calls or its one write, so it must fire.
    ASSERT_TRUE(ops.fired());
    EXPECT_EQ(r.error, GetParam().expected());
    // Whatever step failed, no file is left, not even a hidden one.
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

// createExclusive, writeAt, sync, close, syncFolder.
INSTANTIATE_TEST_SUITE_P(Table, CreateFaults,
                         testing::Values(Fault{1, FileOpError::Access}, Fault{2, FileOpError::NoSpace},
                                         Fault{3, FileOpError::Io}, Fault{4, FileOpError::Io},
                                         Fault{5, FileOpError::Io}, Fault{0, FileOpError::None, 1}),
                         [](const auto& p) { return faultName(p.param); });

// ---------------------------------------------------------------------------
// Recovery

struct RecoveryCase {
    const char* name;
    // Changes the standing journal (and the memo) the way a crash or a user did.
    void (*damage)(const QString& journal, const QString& memo);
    // What recoverJournals must return: how many memos it put text back into.
    int restored;
    // What the memo must hold after recovery: the old text, the journal's text, or no file at all.
    enum Memo { Old, New, Missing } memoAfter;
    // Whether the journal is still there after recovery.
    bool journalKept;
};

void cutTo(const QString& journal, qsizetype size)
{
    // Keeps the first size bytes, leaving the journal cut short.
    writeFile(journal, readFile(journal).left(size));
}

void flipByteFromEnd(const QString& journal, qsizetype fromEnd)
{
    QByteArray b = readFile(journal);
    // Flips the lowest bit of the byte fromEnd places from the end, where 1 is the last byte.
    // fromEnd must lie between 1 and the file size.
    b[b.size() - fromEnd] = char(b[b.size() - fromEnd] ^ 0x01);
    writeFile(journal, b);
}

// Different versions and line counts, so old, new and any mix of them differ.
const QByteArray oldText = memoBytes('A', 12);
const QByteArray newText = memoBytes('B', 30);

class Recovery : public SaveTest, public testing::WithParamInterface<RecoveryCase> {};

TEST_P(Recovery, SettlesTheJournal)
{
    writeFile(memo, oldText);
    // A save that died once its journal stood: the memo is untouched.
    leaveJournal(journals, memo, newText);
    const QStringList left = filesIn(journals);
    // The journal is the only file in the folder.
    ASSERT_EQ(left.size(), 1);
    const QString journal = QDir(journals).filePath(left.first());

    // The damage is applied after the journal stands and before recovery runs.
    GetParam().damage(journal, memo);
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals), GetParam().restored);

    switch (GetParam().memoAfter) {
    case RecoveryCase::Old: EXPECT_EQ(readFile(memo), oldText); break;
    case RecoveryCase::New: EXPECT_EQ(readFile(memo), newText); break;
    case RecoveryCase::Missing: EXPECT_FALSE(QFileInfo::exists(memo)); break;
    }
    EXPECT_EQ(filesIn(journals).size(), GetParam().journalKept ? 1 : 0);
}

// An intact journal puts its text back and counts 1; one whose text the memo already holds counts
// 0. Every damaged journal is refused and removed, leaving the old text: cut at any point, with a
// flipped bit, a wrong first byte, bytes appended, or still under its temporary name. A deleted
// memo is not made again and its journal goes; only with the memo's folder gone is the journal
// kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Recovery,
    testing::Values(
        RecoveryCase{"differs_put_back", [](const QString&, const QString&) {}, 1,
                     RecoveryCase::New, false},
        RecoveryCase{"already_equal", [](const QString&, const QString& m) { writeFile(m, newText); },
                     0, RecoveryCase::New, false},
        RecoveryCase{"empty", [](const QString& j, const QString&) { cutTo(j, 0); }, 0,
                     RecoveryCase::Old, false},
        RecoveryCase{"header_only", [](const QString& j, const QString&) { cutTo(j, 12); }, 0,
                     RecoveryCase::Old, false},
        RecoveryCase{"text_cut", [](const QString& j, const QString&) { cutTo(j, 100); }, 0,
                     RecoveryCase::Old, false},
        RecoveryCase{"checksum_cut", [](const QString& j, const QString&) {
                         cutTo(j, readFile(j).size() - 1); }, 0, RecoveryCase::Old, false},
        RecoveryCase{"text_byte_flipped", [](const QString& j, const QString&) {
                         flipByteFromEnd(j, 10); }, 0, RecoveryCase::Old, false},
        RecoveryCase{"checksum_flipped", [](const QString& j, const QString&) {
                         flipByteFromEnd(j, 1); }, 0, RecoveryCase::Old, false},
        RecoveryCase{"bad_magic", [](const QString& j, const QString&) {
                         QByteArray b = readFile(j); b[0] = 'X'; writeFile(j, b); }, 0,
                     RecoveryCase::Old, false},
        RecoveryCase{"garbage_appended", [](const QString& j, const QString&) {
                         writeFile(j, readFile(j) + "zz"); }, 0, RecoveryCase::Old, false},
        RecoveryCase{"never_renamed", [](const QString& j, const QString&) {
                         QFile::rename(j, j + ".tmp"); }, 0, RecoveryCase::Old, false},
        RecoveryCase{"memo_deleted_since", [](const QString&, const QString& m) {
                         QFile::remove(m); }, 0, RecoveryCase::Missing, false},
        RecoveryCase{"memo_folder_gone", [](const QString&, const QString& m) {
                         QDir(QFileInfo(m).absolutePath()).removeRecursively(); }, 0,
                     RecoveryCase::Missing, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// A memo changed by another program after a failed save keeps that change; the
// journal's text becomes a memo of its own beside it.

const QDateTime recoveryTime(QDate(2024, 3, 9), QTime(14, 5, 6, 730));

QString besidePath(const QString& memo, const QDateTime& t)
{
    // The name recovery gives the journal's text: memoFileName of the recovery time, in the memo's
    // folder.
    return QFileInfo(memo).absolutePath() + QLatin1Char('/') + memofile::memoFileName(t);
}

// The memo's text after the failed save and what followed it, and whether that
// is the save's own half-finished work.
struct AfterFailedSave {
    const char* name;
    // Builds the memo's current bytes; each row's capture-less lambda converts to this pointer.
    QByteArray (*memoNow)();
    // True when these bytes are a state the failed save itself could have left.
    bool saveLeftIt;
};

const QByteArray shortOld = memoBytes('A', 12);
const QByteArray longNew = memoBytes('B', 30);

// The first five rows are states a save of longNew over shortOld can leave: untouched, new bytes
// begun over the old, the old text followed by reserved zero bytes up to the new length, part of
// the new text then zeros, or part of it with no room reserved. The rest are changes by another
// program, down to one byte changed in place or a few bytes appended.
const AfterFailedSave afterFailedSave[] = {
    {"untouched", [] { return shortOld; }, true},
    {"new_text_begun", [] { return longNew.left(100) + shortOld.mid(100); }, true},
    {"grown_room_reserved_unwritten",
     [] { return shortOld + QByteArray(longNew.size() - shortOld.size(), '\0'); }, true},
    {"grown_written_halfway",
     [] { return longNew.left(shortOld.size() + 40) +
                 QByteArray(longNew.size() - shortOld.size() - 40, '\0'); }, true},
    {"grown_partly_where_no_room_is_reserved",
     [] { return longNew.left(shortOld.size() + 40); }, true},
    {"edited_elsewhere", [] { return memoBytes('X', 7); }, false},
    {"cut_short_elsewhere", [] { return shortOld.left(shortOld.size() - 10); }, false},
    {"edited_elsewhere_same_length",
     [] { QByteArray b = shortOld; b[5] = 'Z'; return b; }, false},
    {"emptied_elsewhere", [] { return QByteArray(); }, false},
    {"appended_elsewhere", [] { return shortOld + "PS\r\n"; }, false},
};

class OutsideEdit : public SaveTest, public testing::WithParamInterface<AfterFailedSave> {};

TEST_P(OutsideEdit, KeepsBothTextsUnlessTheSaveLeftTheMemo)
{
    writeFile(memo, shortOld);
    leaveJournal(journals, memo, longNew);   // a save died once its journal stood
    // The memo is replaced after the journal stands, as the failed save or another program left
    // it.
    writeFile(memo, GetParam().memoNow());

    QStringList kept;
    // recoveryTime fixes the name of any copy kept beside the memo.
    const int restored = memofile::recoverJournals(realFileOps(), journals, &kept, recoveryTime);
    EXPECT_TRUE(filesIn(journals).isEmpty());
    if (GetParam().saveLeftIt) {
        EXPECT_EQ(restored, 1);
        EXPECT_EQ(readFile(memo), longNew);
        EXPECT_TRUE(kept.isEmpty());
        // Only the memo itself: no copy is made beside it.
        EXPECT_EQ(filesIn(path("memos")).size(), 1);
        return;
    }
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(readFile(memo), GetParam().memoNow()) << "the other program's edit was lost";
    // The journal's text goes to one new memo named by the recovery time.
    ASSERT_EQ(kept, QStringList{besidePath(memo, recoveryTime)});
    EXPECT_EQ(readFile(kept.first()), longNew);
    // The memo changed elsewhere, and the copy beside it.
    EXPECT_EQ(filesIn(path("memos")).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, OutsideEdit, testing::ValuesIn(afterFailedSave),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveTest, MemoKeptBesideTakesTheNextFreeName)
{
    writeFile(memo, shortOld);
    failMemoWrite(journals, memo, longNew);
    writeFile(memo, memoBytes('X', 7));
    const QString taken = besidePath(memo, recoveryTime);
    // A file already holds the name the copy would get.
    writeFile(taken, "someone else's memo");

    QStringList kept;
    memofile::recoverJournals(realFileOps(), journals, &kept, recoveryTime);
    // The copy takes the next tenth, 100 ms later, the same way a new memo would.
    ASSERT_EQ(kept, QStringList{besidePath(memo, recoveryTime.addMSecs(100))});
    EXPECT_EQ(readFile(kept.first()), longNew);
    EXPECT_EQ(readFile(taken), QByteArray("someone else's memo"));
    EXPECT_EQ(readFile(memo), memoBytes('X', 7));
}

// A start that made the memo beside but died before dropping the journal does
// not make a second copy.
TEST_F(SaveTest, MemoKeptBesideIsNotMadeTwice)
{
    writeFile(memo, shortOld);
    const QString journal = failMemoWrite(journals, memo, longNew);
    // The journal's bytes, kept so the journal can be put back as if the first recovery died after
    // making the copy.
    const QByteArray image = readFile(journal);
    writeFile(memo, memoBytes('X', 7));
    // The first recovery makes the copy beside the memo and drops the journal.
    memofile::recoverJournals(realFileOps(), journals, nullptr, recoveryTime);
    writeFile(journal, image);

    QStringList kept;
    // A minute later, a name from this run's time would differ, yet the copy reported is the one
    // made before and no third file appears.
    memofile::recoverJournals(realFileOps(), journals, &kept, recoveryTime.addSecs(60));
    EXPECT_EQ(kept, QStringList{besidePath(memo, recoveryTime)});
    EXPECT_EQ(filesIn(path("memos")).size(), 2);
    EXPECT_TRUE(filesIn(journals).isEmpty());
}

// A journal that does not know what its memo held (from before the earlier
// text was recorded, or of a memo that could not be read) cannot tell a memo
// its save left from one changed since: the memo is never written over, and
// the journal's text becomes a memo beside it.
TEST_F(SaveTest, JournalWithoutTheEarlierTextIsKeptBeside)
{
    writeFile(memo, memoBytes('X', 7));
    // earlier is std::nullopt: the journal does not record what the memo held.
    const memofile::Journal old{QFileInfo(memo).absoluteFilePath(), longNew, std::nullopt};
    const QByteArray image = memofile::journalImage(old);
    ASSERT_TRUE(image.startsWith("PMJRNL01"));
    // Placed under a journal-style name straight into the journal folder, as a save would leave
    // it.
    writeFile(journals + "memo-0123456789abcdef.journal", image);

    QStringList kept;
    // Nothing is written over the memo, so none counts as restored.
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals, &kept, recoveryTime), 0);
    EXPECT_EQ(readFile(memo), memoBytes('X', 7));
    ASSERT_EQ(kept, QStringList{besidePath(memo, recoveryTime)});
    EXPECT_EQ(readFile(kept.first()), longNew);
    EXPECT_TRUE(filesIn(journals).isEmpty());
}

struct JournalCase {
    const char* name;
    std::optional<QByteArray> earlier;
    QByteArray text;
};

class JournalFormat : public testing::TestWithParam<JournalCase> {};

TEST_P(JournalFormat, ReadsBackWhatWasWrittenAndRefusesEveryCut)
{
    // The path has a non-ASCII folder name, so the path must survive the image as well as the
    // texts.
    const memofile::Journal in{str(u"/メモ/200112250903074.TXT"), GetParam().text,
                               GetParam().earlier};
    const QByteArray image = memofile::journalImage(in);
    memofile::Journal out;
    ASSERT_TRUE(memofile::parseJournal(image, out));
    EXPECT_EQ(out.memoPath, in.memoPath);
    EXPECT_EQ(out.bytes, in.bytes);
    // earlier compares as an optional, so absent and empty must read back apart.
    EXPECT_EQ(out.earlier, in.earlier);
    // Every strict prefix, from zero bytes up, must be refused, so no cut journal is taken for a
    // whole one.
    for (qsizetype cut = 0; cut < image.size(); ++cut)
        EXPECT_FALSE(memofile::parseJournal(image.left(cut), out)) << "cut at " << cut;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JournalFormat,
    testing::Values(JournalCase{"without_earlier", std::nullopt, BYTES("new\r\n")},
                    JournalCase{"with_earlier", BYTES("old"), BYTES("new\r\n")},
                    JournalCase{"earlier_empty", QByteArray(), BYTES("new")},
                    JournalCase{"both_empty", QByteArray(), QByteArray()}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SaveTest, RecoveryThatFailsKeepsTheJournalForNextStart)
{
    writeFile(memo, oldText);
    failMemoWrite(journals, memo, newText);

    FaultyFileOps ops;
    // Recovery's first write is cut.
    ops.shortenWrite(1);
    // A failed put-back counts 0 and keeps the journal for the next start.
    EXPECT_EQ(memofile::recoverJournals(ops, journals), 0);
    EXPECT_TRUE(ops.fired());
    EXPECT_EQ(filesIn(journals).size(), 1);

    // With working operations the next recovery puts the new text back and drops the journal.
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals), 1);
    EXPECT_EQ(readFile(memo), newText);
    EXPECT_TRUE(filesIn(journals).isEmpty());
}

// ---------------------------------------------------------------------------
// A real full disk: a small tmpfs (needs root).

class FullDisk : public SaveTest {
protected:
    // A folder inside the test folder where the small file system is mounted.
    QString mount = path("small");
    // Set only once the mount succeeded, so TearDown unmounts nothing after a skip.
    bool mounted = false;

    void SetUp() override
    {
        SaveTest::SetUp();
        QDir().mkpath(mount);
        // A 64 KiB tmpfs. Mounting needs privileges, and without them the test is skipped instead
        // of failing.
        if (::mount("tmpfs", QFile::encodeName(mount).constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); the full-disk case needs root";
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    }

    // Fills the file system until a write fails.
    void fill(const QString& filler)
    {
        // The filler file stays on the file system, so its space stays used until a test removes
        // it.
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // flush after every block pushes it to the file system, so the loop stops at the first
        // block that no longer fits. An ASSERT failing here returns from fill only, not from the
        // test.
        while (f.write(block) == block.size() && f.flush()) {
        }
    }
};

// The memo cannot grow: it is left exactly as it was, and no journal outlives
// the failed save, so freeing space later never puts that text over the memo
// (the program keeps the text elsewhere and says where).
TEST_F(FullDisk, GrowingMemoIsLeftAsItWasAndNoJournalOutlivesTheSave)
{
    // The memo sits on the full file system, while the journal folder is on the normal one.
    const QString small = mount + QStringLiteral("/memo.TXT");
    writeFile(small, memoBytes('A', 3));
    fill(mount + QStringLiteral("/filler"));

    // A journal fits, but the memo cannot grow by the bytes it needs.
    const WriteResult r = memofile::writeMemo(realFileOps(), journals, small, memoBytes('B', 400));
    EXPECT_EQ(r.error, FileOpError::NoSpace) << r.step.toStdString();
    EXPECT_EQ(readFile(small), memoBytes('A', 3));
    EXPECT_TRUE(filesIn(journals).isEmpty());

    // Recovery restores nothing, whether it runs while the disk is still full or after the filler
    // is removed.
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals), 0);
    QFile::remove(mount + QStringLiteral("/filler"));
    EXPECT_EQ(memofile::recoverJournals(realFileOps(), journals), 0);
    EXPECT_EQ(readFile(small), memoBytes('A', 3));
}

TEST_F(FullDisk, JournalThatDoesNotFitLeavesMemoAndNoJournal)
{
    writeFile(memo, memoBytes('A', 3));
    // Here the journal folder is on the full file system and the memo on the normal one.
    const QString fullJournals = mount + QStringLiteral("/data/");
    QDir().mkpath(fullJournals);
    fill(mount + QStringLiteral("/filler"));

    const WriteResult r = memofile::writeMemo(realFileOps(), fullJournals, memo, memoBytes('B', 400));
    EXPECT_EQ(r.error, FileOpError::NoSpace) << r.step.toStdString();
    EXPECT_EQ(readFile(memo), memoBytes('A', 3));
    // A journal that would not fit leaves no partial file behind.
    EXPECT_TRUE(filesIn(fullJournals).isEmpty());
}

} // namespace

// ---------------------------------------------------------------------------
// Pipes where files are expected: never waited on.

struct PipeCase {
    const char* name;
    // Runs the operation on a pipe at `pipe`; true when it refused it.
    bool (*refuses)(const QString& pipe, const QString& journals);
};

// Four ways of opening a path: the whole-file read, opening an existing file for writing, loading
// a memo and saving one.
const PipeCase pipeCases[] = {
    {"ReadWholeFile",
     [](const QString& p, const QString&) {
         QByteArray bytes;
         return !readWholeFile(p, bytes);
     }},
    {"OpenExistingForWriting",
     [](const QString& p, const QString&) {
         FileOps::Handle h = FileOps::invalidHandle;
         const FileOpError e = realFileOps().openExisting(p, h);
         // A handle opened on the pipe by mistake is closed, so a failing case leaks nothing.
         if (h != FileOps::invalidHandle)
             realFileOps().close(h);
         // Any error counts as refusal.
         return e != FileOpError::None;
     }},
    {"LoadMemo",
     [](const QString& p, const QString&) {
         QString text;
         return !memofile::loadMemo(realFileOps(), p, text);
     }},
    {"WriteMemo",
     [](const QString& p, const QString& journals) {
         // The save's journal goes to the real journal folder; only the memo path is a pipe.
         return !memofile::writeMemo(realFileOps(), journals, p, "text").ok();
     }},
};

// PipeCase is outside the unnamed namespace, so argument lookup does not reach the template there;
// this overload prints its name.
void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }

class PipeInPlace : public SaveTest, public testing::WithParamInterface<PipeCase> {};

TEST_P(PipeInPlace, IsRefusedWithoutWaiting)
{
    // The memo path becomes a pipe with no other end open, on which an ordinary blocking open
    // waits.
    ASSERT_TRUE(makePipe(memo));
    bool refused = false;
    // Both must hold: the call returns instead of hanging on the pipe, and it reports refusal.
    EXPECT_TRUE(returnsWithoutWaitingOn(memo, [&] { refused = GetParam().refuses(memo, journals); }));
    EXPECT_TRUE(refused);
}

INSTANTIATE_TEST_SUITE_P(Table, PipeInPlace, testing::ValuesIn(pipeCases),
                         [](const testing::TestParamInfo<PipeCase>& p) {
                             return std::string(p.param.name);
                         });

// A memo that is now a pipe is no memo the save left: it is never written
// to, and the journal's text becomes a memo beside it.
TEST_F(SaveTest, RecoveryPassesOverAMemoThatIsNowAPipeAndKeepsTheTextBeside)
{
    writeFile(memo, "old");
    leaveJournal(journals, memo, "new");   // a save died once its journal stood
    // One journal stands before the memo is swapped for a pipe.
    ASSERT_EQ(QDir(journals).entryList({"*.journal"}, QDir::Files).size(), 1);
    ASSERT_TRUE(makePipe(memo));

    int restored = -1;
    QStringList kept;
    // Recovery must return without hanging on the pipe.
    EXPECT_TRUE(returnsWithoutWaitingOn(memo, [&] {
        restored = memofile::recoverJournals(realFileOps(), journals, &kept);
    }));
    EXPECT_EQ(restored, 0);
    // The journal's text is kept as one copy beside the memo, and the journal goes.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(kept.first()), "new");
    EXPECT_TRUE(QDir(journals).entryList({"*.journal"}, QDir::Files).isEmpty());
}

TEST_F(SaveTest, RecoveryPassesOverAJournalThatIsAPipe)
{
    // A pipe under a journal's name in the journal folder.
    const QString pipe = journals + "memo-0123456789abcdef.journal";
    ASSERT_TRUE(makePipe(pipe));
    int restored = -1;
    EXPECT_TRUE(returnsWithoutWaitingOn(pipe, [&] {
        restored = memofile::recoverJournals(realFileOps(), journals);
    }));
    // Nothing is restored from it, and recovery does not hang.
    EXPECT_EQ(restored, 0);
}

// ---------------------------------------------------------------------------
// What a failed save names: the memo, or the journal's folder when the
// journal could not be written there (a full disk under the config folder is
// no fault of the memo's).

class FailurePlace : public SaveTest, public testing::WithParamInterface<Fault> {};

TEST_P(FailurePlace, IsWhereTheFailedStepWorked)
{
    writeFile(memo, "old text");
    FaultyFileOps ops;
    GetParam().applyTo(ops);
    const memofile::WriteResult r = memofile::writeMemo(ops, journals, memo, "new, longer text");
    if (r.ok())
        return; // this fault lies past the end of a save
    // A step whose text contains ジャーナル worked on the journal, so where must be the journal folder;
    // any other step names the memo by its absolute path.
    const bool journalStep = r.step.contains(QStringLiteral("ジャーナル"));
    EXPECT_EQ(r.where, journalStep ? journals : QFileInfo(memo).absoluteFilePath())
        << r.step.toStdString();
}

// All 70 faults against a memo that grows from its old text to a longer new one.
INSTANTIATE_TEST_SUITE_P(AllFaults, FailurePlace, testing::ValuesIn(allFaults()),
                         [](const testing::TestParamInfo<Fault>& p) { return faultName(p.param); });

TEST_F(SaveTest, AFullDiskUnderTheJournalFolderNamesThatFolder)
{
    writeFile(memo, "old text");
    FaultyFileOps ops;
    ops.failCall(3, FileOpError::NoSpace); // reserving room for the journal
    const memofile::WriteResult r = memofile::writeMemo(ops, journals, memo, "new text");
    // The log counts from 0, so index 2 is call 3.
    ASSERT_EQ(ops.log().at(2), "reserve");
    ASSERT_EQ(r.error, FileOpError::NoSpace);
    // The journal folder exactly as given, trailing '/' included.
    EXPECT_EQ(r.where, journals);
    // The memo is untouched because the journal never stood.
    EXPECT_EQ(readFile(memo), QByteArray("old text"));
}

TEST_F(FileTest, AFailedNewMemoNamesTheFileItTriedToMake)
{
    FaultyFileOps ops;
    ops.failCall(2, FileOpError::NoSpace); // its first write
    const QString target = path("200112250903074.TXT");
    const memofile::WriteResult r = memofile::createMemo(ops, target, "text");
    ASSERT_EQ(r.error, FileOpError::NoSpace);
    // where is the path the new file would have had.
    EXPECT_EQ(r.where, target);
}
