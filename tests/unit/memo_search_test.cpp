/*
 * Tests the memo search. searchableText turns memo bytes into the text that is searched: each line
 * ends with CR LF and the text stops at the first NUL. findInMemos steps from an entry, forwards
 * or backwards, reading each memo through a reader it is given. It stops at the first match, does
 * not wrap around, and lists the paths it could not read. The MemoSearch fixture serves memos from
 * a map and logs each read. The MemoFiles tests use real temporary folders with named pipes and
 * missing files to check readMemoFile, fileReader and RegularFileReader.
 */
#include "platform/cp932.h"
#include "platform/regular_file.h"
#include "search/memo_search.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using platform::RegularFileReader;
using store::MemoList;
using store::scanMemoFolder;
using store::sortMemoList;

namespace {

using search::findInMemos;
using search::MemoMatch;
using search::searchableText;

QByteArray sj(const char16_t* text)
{
    // Encodes UTF-16 literals as CP932 bytes, so the tests hold double-byte memo text in the form
    // stored on disk.
    return cp932::encode(QString::fromUtf16(text));
}

// n lines of "abcd" ended by CR LF.
QByteArray lines(int n)
{
    // Each repeat is six bytes, so lines(10) is 60 bytes and spans four sixteen-byte blocks.
    return QByteArray("abcd\r\n").repeated(n);
}

// One table row: a name for the test, the raw file bytes, and the exact bytes searchableText must
// return.
struct JoinCase {
    const char* name;
    QByteArray file;
    QByteArray searched;
};

// Makes gtest print only the case name, not the raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class SearchableText : public testing::TestWithParam<JoinCase> {};

TEST_P(SearchableText, EndsEveryLineWithCrLf)
{
    const JoinCase& c = GetParam();
    // Comparing space-separated hex strings makes a failure show every CR, LF and NUL byte.
    EXPECT_EQ(searchableText(c.file).toHex(' ').toStdString(), c.searched.toHex(' ').toStdString());
}

// Example rows: "a\r\r\n" becomes "a\r\n\r\n" because the lone CR ends a line and the CR LF after
// it is kept. In "ab\0cd" the part before the NUL is kept and still gets its CR LF. Empty input
// stays empty, with no CR LF added. In the block-edge row the LF is byte 16, the first byte of the
// second block.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchableText,
    testing::Values(JoinCase{"one line", "abc", "abc\r\n"},
                    JoinCase{"already ended", "abc\r\n", "abc\r\n"},
                    JoinCase{"every kind of line end", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd\r\n"},
                    JoinCase{"empty lines", "a\n\n", "a\r\n\r\n"},
                    JoinCase{"cr before crlf", "a\r\r\n", "a\r\n\r\n"},
                    JoinCase{"ends with cr", "a\r", "a\r\n"},
                    JoinCase{"only a line end", "\r\n", "\r\n"},
                    JoinCase{"empty", "", ""},
                    JoinCase{"ends at a nul", QByteArray("ab\0cd", 5), "ab\r\n"},
                    JoinCase{"nul first", QByteArray("\0abc", 4), ""},
                    JoinCase{"double byte text kept", sj(u"ビ\nア"), sj(u"ビ\r\nア\r\n")},
                    // Longer texts, looked at sixteen bytes at a time.
                    JoinCase{"long only crlf", lines(10), lines(10)},
                    JoinCase{"long lone lf inside", lines(5) + "ab\ncd" + lines(5),
                             lines(5) + "ab\r\ncd" + lines(5)},
                    JoinCase{"long lone lf across a block edge", "0123456789abcdef\nxyz" + lines(3),
                             "0123456789abcdef\r\nxyz" + lines(3)},
                    JoinCase{"long lone cr near the end", lines(10) + "ab\rc",
                             lines(10) + "ab\r\nc\r\n"},
                    JoinCase{"long ends at a nul", lines(10) + "ab" + QByteArray(1, '\0') + lines(5),
                             lines(10) + "ab\r\n"},
                    JoinCase{"long lone line ends after the nul",
                             lines(10) + "ab" + QByteArray(1, '\0') + "\n\r" + lines(5),
                             lines(10) + "ab\r\n"},
                    JoinCase{"long cr just before the nul", lines(5) + "ab\r" + QByteArray(1, '\0') + lines(5),
                             lines(5) + "ab\r\n"},
                    JoinCase{"long nul first in a block",
                             "0123456789abcde\r\n" + QByteArray(1, '\0') + "\n" + lines(3),
                             "0123456789abcde\r\n"}),
    [](const testing::TestParamInfo<JoinCase>& p) {
        // Parameter names must be identifiers, so spaces become underscores.
        std::string n = p.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

// Four memos and the blank entry 5; memo 4 cannot be read.
class MemoSearch : public testing::Test {
protected:
    // Entries 1 to 4 get paths, but /m/4.txt has no bytes, so its read fails. With pageCount_ 5,
    // entry 5 is the blank entry and has no path. Memo 3 starts with full-width ＡＢＣ, six CP932
    // bytes, so the plain "abc" after it sits at position 8.
    MemoSearch()
    {
        files_["/m/1.txt"] = "abc\r\nxyz";
        files_["/m/2.txt"] = "nothing here";
        files_["/m/3.txt"] = sj(u"ＡＢＣ abc");
        for (int e = 1; e <= 4; ++e)
            list_[e].path = QStringLiteral("/m/%1.txt").arg(e);
    }

    // Calls findInMemos on the fixture's list. The reader logs every path it is asked for in read_
    // before answering from files_, and a path missing from files_ acts as an unreadable file.
    MemoMatch find(int entry, qsizetype start, int direction, const QByteArray& text = "abc")
    {
        return findInMemos(entry, start, direction, text, list_, pageCount_,
                           [this](const QString& path, QByteArray& bytes) {
                               read_ << path;
                               if (!files_.contains(path))
                                   return false;
                               bytes = files_[path];
                               return true;
                           });
    }

    // Memo bytes by path; tests edit or remove entries to change what the reader returns.
    QMap<QString, QByteArray> files_;
    MemoList list_;
    int pageCount_ = 5;
    // Paths in the order the search asked for them, used to check that reading stops early.
    QStringList read_;
};

// When found is false, foundEntry, position and length are not checked, but unreadable always is.
struct MemoCase {
    const char* name;
    int entry;
    qsizetype start;
    int direction;
    bool found;
    int foundEntry;
    qsizetype position;
    qsizetype length;
    QStringList unreadable;
};

void PrintTo(const MemoCase& c, std::ostream* os) { *os << c.name; }

class MemoSearchTable : public MemoSearch, public testing::WithParamInterface<MemoCase> {};

TEST_P(MemoSearchTable, StepsThroughTheMemosWithoutWrapping)
{
    const MemoCase& c = GetParam();
    // Every row searches for the default text "abc".
    const MemoMatch m = find(c.entry, c.start, c.direction);
    EXPECT_EQ(m.found, c.found);
    if (c.found) {
        EXPECT_EQ(m.entry, c.foundEntry);
        EXPECT_EQ(m.position, c.position);
        EXPECT_EQ(m.length, c.length);
    }
    EXPECT_EQ(m.unreadable, c.unreadable);
}

// Positions count bytes from 1 in the converted text. From memo 1 at start 2, the match at
// position 1 is skipped, memo 2 has none, and memo 3 matches the six-byte ＡＢＣ at 1. So the search
// also matches full-width letters. Forwards from memo 3 at start 9, the search reaches unreadable
// memo 4 and stops without going back to memo 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoSearchTable,
    testing::Values(
        MemoCase{"forwards in the first memo", 1, 0, +1, true, 1, 1, 3, {}},
        MemoCase{"forwards into a later memo", 1, 2, +1, true, 3, 1, 6, {}},
        MemoCase{"forwards within the memo", 3, 2, +1, true, 3, 8, 3, {}},
        MemoCase{"forwards past the last match", 3, 9, +1, false, 0, 0, 0, {"/m/4.txt"}},
        MemoCase{"forwards from the blank entry", 5, 1, +1, false, 0, 0, 0, {}},
        MemoCase{"backwards from the blank entry", 5, 5, -1, true, 3, 8, 3, {"/m/4.txt"}},
        MemoCase{"backwards within the memo", 3, 8, -1, true, 3, 1, 6, {}},
        MemoCase{"backwards into an earlier memo", 3, 1, -1, true, 1, 1, 3, {}},
        MemoCase{"backwards before the first match", 1, 1, -1, false, 0, 0, 0, {}}),
    [](const testing::TestParamInfo<MemoCase>& p) {
        std::string n = p.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST_F(MemoSearch, StopsAtTheFirstMatchAndReadsNoFurther)
{
    // "NOTHING" matches "nothing here", so case is ignored. Memos 3 and 4 are never read once memo
    // 2 matches.
    const MemoMatch m = find(1, 2, +1, "NOTHING");
    ASSERT_TRUE(m.found);
    EXPECT_EQ(m.entry, 2);
    EXPECT_EQ(read_, (QStringList{"/m/1.txt", "/m/2.txt"}));
    // The match carries memo 2's converted text, with CR LF added at the end.
    EXPECT_EQ(m.text, QByteArray("nothing here\r\n"));
}

TEST_F(MemoSearch, ForwardsFromTheBlankEntryReadsNothing)
{
    // Entry 5 is the last entry, so a forward search has nowhere to go.
    EXPECT_FALSE(find(5, 0, +1).found);
    EXPECT_TRUE(read_.isEmpty());
}

TEST_F(MemoSearch, AnUnreadableMemoIsSkippedAndListedOnce)
{
    files_.remove("/m/2.txt");
    // Backwards from memo 4: memo 4 fails, memo 3 has no "xyz", memo 2 now fails, and memo 1
    // matches. The failed paths are listed in the order they were read.
    const MemoMatch m = find(4, 0, -1, "xyz");
    ASSERT_TRUE(m.found);
    EXPECT_EQ(m.entry, 1);
    EXPECT_EQ(m.unreadable, (QStringList{"/m/4.txt", "/m/2.txt"}));
}

TEST_F(MemoSearch, AnEmptySearchTextFindsNothingAndReadsNothing)
{
    // An empty search text returns at once, before any memo is read.
    EXPECT_FALSE(find(1, 0, +1, "").found);
    EXPECT_TRUE(read_.isEmpty());
}

TEST_F(MemoSearch, TextAfterANulIsNotSearched)
{
    // The sheet shows a memo only up to a NUL, so a match there could not be shown.
    files_["/m/2.txt"] = QByteArray("ab\0abc", 6);
    // Memo 3 gets no match, so a failure here comes only from the text hidden after memo 2's NUL;
    // memo 4 is unreadable.
    files_["/m/3.txt"] = "none";
    const MemoMatch m = find(2, 0, +1);
    EXPECT_FALSE(m.found);
}

TEST_F(MemoSearch, PositionsCountCrLfForLoneLineEnds)
{
    files_["/m/2.txt"] = "x\ny\rabc";
    // The text becomes "x\r\ny\r\nabc\r\n", so "abc" starts at byte index 6, which is position 7.
    const MemoMatch m = find(2, 0, +1);
    ASSERT_TRUE(m.found);
    EXPECT_EQ(m.position, 7);
}

// The real files: scanned like the window scans them.
TEST(MemoFiles, SearchesTheFolderAndReportsAMemoGoneSinceTheScan)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Memo paths are built by adding names to this folder, so it ends with a slash.
    const QString folder = dir.path() + QLatin1Char('/');
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    write("20200101000000.TXT", "first");
    write("20200102000000.TXT", sj(u"二つ目のメモ\r\nＦＩＮＤ"));
    write("20200103000000.TXT", "third");
    MemoList list;
    // Three files give a page count of 4: three memos plus the blank entry.
    const int pageCount = scanMemoFolder(folder, list);
    ASSERT_EQ(pageCount, 4);
    sortMemoList(list, pageCount, 1);
    int second = 0;
    QString third;
    // After sorting, the loop finds which entries hold the second and third files instead of
    // assuming an order.
    for (int e = 1; e < pageCount; ++e) {
        if (list[e].path.endsWith(QLatin1String("0102000000.TXT")))
            second = e;
        if (list[e].path.endsWith(QLatin1String("0103000000.TXT")))
            third = list[e].path;
    }
    ASSERT_GT(second, 0);
    // The third file is deleted after the scan, so its entry now points to a file that is gone.
    ASSERT_TRUE(QFile::remove(third));

    const MemoMatch found =
        findInMemos(pageCount, 0, -1, "find", list, pageCount, search::fileReader());
    ASSERT_TRUE(found.found);
    EXPECT_EQ(found.entry, second);
    EXPECT_EQ(found.position, 15);
    EXPECT_EQ(found.length, 8);

    const MemoMatch none =
        findInMemos(1, 0, +1, "absent", list, pageCount, search::fileReader());
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.unreadable, QStringList{third});
}

TEST(MemoFiles, APipeNamedLikeAMemoIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.path() + QStringLiteral("/20200101000000.TXT");
    // mkfifo makes a named pipe with no writer. Opening it for reading in blocking mode would hang
    // the test, so these checks pass only if pipes are refused before that.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QByteArray bytes;
    EXPECT_FALSE(search::readMemoFile(pipe, bytes));
    // A missing file also gives false.
    EXPECT_FALSE(search::readMemoFile(dir.path() + QStringLiteral("/missing.txt"), bytes));
    const QString plain = dir.path() + QStringLiteral("/plain.txt");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("memo\r\n");
    f.close();
    ASSERT_TRUE(search::readMemoFile(plain, bytes));
    // A plain file is read byte for byte, CR LF included.
    EXPECT_EQ(bytes, QByteArray("memo\r\n"));
}

// The search reads the memos through their folder, opened once: memos in
// another folder, a name that is not ASCII, a pipe and a missing file among them.
TEST(MemoFiles, ReadsThroughTheFolderAndStillRefusesAPipe)
{
    // The list mixes a pipe, a memo in another folder, a non-ASCII file name and a missing file,
    // set directly as entries 1 to 6, so the page count is 7.
    QTemporaryDir dir, other;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(other.isValid());
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    const QString folder = dir.path() + QLatin1Char('/');
    const QString pipe = folder + QStringLiteral("20200102000000.TXT");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    MemoList list;
    const QStringList paths = {folder + QStringLiteral("20200101000000.TXT"),
                               pipe,
                               other.path() + QStringLiteral("/20200103000000.TXT"),
                               folder + QStringLiteral("メモ.txt"),
                               folder + QStringLiteral("missing.txt"),
                               folder + QStringLiteral("20200104000000.TXT")};
    write(paths[0], "one\r\n");
    write(paths[2], "two\nfind me");
    write(paths[3], sj(u"三つ目\r\nＦＩＮＤ"));
    write(paths[5], "four FIND\r\n");
    // Entries are numbered from 1, so entry e holds paths[e - 1].
    for (int e = 1; e <= paths.size(); ++e)
        list[e].path = paths[e - 1];
    const int pageCount = static_cast<int>(paths.size()) + 1;

    struct Step {
        int entry;
        int direction;
        int foundEntry;
        qsizetype position;
        QStringList unreadable;
    };
    // "two\nfind me" becomes "two\r\nfind me\r\n", so "find" is at position 6. In メモ.txt, 三つ目 and
    // CR LF take 8 bytes, so ＦＩＮＤ is at 9. With start 0 the starting memo itself is searched in
    // both directions. A miss reports entry 0 and position 0.
    for (const Step& step : {Step{1, +1, 3, 6, {pipe}}, Step{4, +1, 4, 9, {}},
                             Step{5, +1, 6, 6, {paths[4]}}, Step{5, -1, 4, 9, {paths[4]}},
                             Step{3, -1, 3, 6, {}}, Step{2, -1, 0, 0, {pipe}}}) {
        // The signed entry tags each failure, for example -5 for a backward search from entry 5.
        SCOPED_TRACE(step.entry * step.direction);
        const MemoMatch m =
            findInMemos(step.entry, 0, step.direction, "find", list, pageCount, search::fileReader());
        EXPECT_EQ(m.found, step.foundEntry != 0);
        EXPECT_EQ(m.entry, step.foundEntry);
        EXPECT_EQ(m.position, step.position);
        EXPECT_EQ(m.unreadable, step.unreadable);
    }
}

// The size listed with a memo spares asking the file for its size, but a file
// changed since, or replaced by a pipe, is still read whole or refused.
TEST(MemoFiles, ASizeFromTheListingIsOnlyAHint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.path() + QStringLiteral("/20200101000000.TXT");
    // Eighteen bytes times 300 gives 5400 bytes, enough for hints well below and above the real
    // size.
    const QByteArray text = QByteArray("a memo that grew\r\n").repeated(300);
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text), text.size());
    f.close();
    const QString pipe = dir.path() + QStringLiteral("/20200102000000.TXT");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    RegularFileReader reader;
    // bytes starts with other text, so the check shows each read replaces it rather than adding to
    // it.
    QByteArray bytes = "old bytes of another memo";
    for (const qsizetype hint : {qsizetype{-1}, qsizetype{0}, text.size(), qsizetype{5},
                                 text.size() - 1, text.size() + 1, 3 * text.size()}) {
        SCOPED_TRACE(hint);
        EXPECT_TRUE(reader.read(plain, bytes, 2, hint));
        EXPECT_EQ(bytes, text);
        EXPECT_FALSE(reader.read(pipe, bytes, 2, hint));
    }
}

} // namespace
