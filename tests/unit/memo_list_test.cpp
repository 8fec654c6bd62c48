/*
 * Exercises the memo store against real temporary folders. It covers turning Unix and calendar
 * times into local 100-ns ticks, scanning a folder into a MemoList, sorting, date labels and entry
 * removal. It also covers the folder change check, the newest-memos shortcut and its record on
 * disk. Throughout, entry 0 of a list stays blank and entries 1..pageCount-1 hold memos, so an
 * empty folder gives a pageCount of 1. The helpers at the top make files with chosen modification
 * times under a chosen TZ. Many tests set a fast routine against a slower reference on tables or
 * seeded random inputs: the exchange sort, the quadratic comparison, the step-by-step check and
 * the full listing.
 */
#include "store/creation_index.h"
#include "store/folder_prescan.h"
#include "platform/file_ops.h"
#include "store/change_watch.h"
#include "store/memo_list.h"
#include "store/newest_memos.h"
#include "store/newest_record.h"
#include "support/memo_list_reference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using changewatch::MemoFolderCheck;
using filetimes::LocalFileTime;
using platform::realFileOps;
using store::CreationIndex;
using store::FolderPrescan;
using store::MemoEntry;
using store::MemoList;
using store::formatDateLabel;
using store::maxMemoFiles;
using store::readMemoTimes;
using store::scanMemoFolder;
using store::settleCreationTimes;
using store::sortMemoList;
using store::timesUnread;

namespace {

using filetimes::CalendarTime;
using filetimes::fromCalendar;

// Ticks from 1601-01-01 to 1970-01-01 in 100-ns units, as the second CalendarConversion row
// confirms. A Unix second count times 10^7, plus this, lands on the same scale.
constexpr LocalFileTime unixEpochTicks = 116444736000000000ULL;

// Runs a test under a chosen TZ and puts the old one back afterwards.
class ZoneGuard {
public:
    // The constructor records whether TZ was set at all, so the destructor can tell "unset" apart
    // from "set" and put back exactly what was there.
    explicit ZoneGuard(const char* zone)
    {
        // The old value is copied into a std::string because the pointer getenv returns may not
        // outlive the setenv below.
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        else
            hadNone_ = true;
        // The third argument 1 overwrites any existing TZ. tzset makes the C library read the new
        // value; without it, local-time conversions could keep using the zone cached earlier.
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        // Restores before tzset so the later tests see the process's own zone again.
        if (hadNone_)
            unsetenv("TZ");
        else
            setenv("TZ", old_.c_str(), 1);
        tzset();
    }
    // A copy would restore the zone twice, and the second time from a state that was already
    // changed, so copying is forbidden.
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    // Meaningful only when hadNone_ is false.
    std::string old_;
    bool hadNone_ = false;
};

// A fatal assertion inside this void helper only returns from the helper, so the calling test goes
// on unless it checks for fatal failures. The default body is four bytes, and the file closes when
// f leaves scope.
void writeFile(const QString& path, const QByteArray& bytes = "memo")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// utimensat takes access time first and modification time second. UTIME_OMIT leaves the access
// time as it is, and flag 0 follows symlinks. The same call also sets a folder's time, which
// RecordedFolder relies on.
void setModified(const QString& path, std::int64_t seconds, long nanoseconds = 0)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = nanoseconds;
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0)
        << path.toStdString();
}

// Table rows print as their names in failure messages.
template <class Case>
    requires requires(const Case& c) { c.name; }
// Constrained to table rows that have a name field. Rows without one, such as ZoneCase, keep
// gtest's default printer.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Test names from a table's `name` field.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& p)
{
    // gtest accepts only letters, digits and underscores in test names, so "both cases" becomes
    // both_cases and "sub-folder" becomes sub_folder.
    std::string n = p.param.name;
    std::replace(n.begin(), n.end(), ' ', '_');
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
}

// The trailing slash lets callers append a bare file name, and listed paths are checked to begin
// with exactly this string.
QString folderOf(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

// File names of entries 1..pageCount-1, sorted (the listing order is the system's).
QStringList listedNames(const MemoList& list, int pageCount, const QString& folder)
{
    // Starts at 1 because entry 0 is the blank entry. mid removes the folder prefix, leaving the
    // bare name to compare with a table.
    QStringList names;
    for (int i = 1; i < pageCount; ++i) {
        EXPECT_TRUE(list[i].path.startsWith(folder)) << list[i].path.toStdString();
        names << list[i].path.mid(folder.size());
    }
    names.sort();
    return names;
}

// Fills every entry with a path, so a scan that forgets to empty them shows.
void fillWithJunk(MemoList& list)
{
    // Entry 0 is overwritten too. The nonzero times 7 and 8 let a later check tell a cleared entry
    // from a stale one.
    for (int i = 0; i < MemoList::size(); ++i)
        list[i] = MemoEntry{QStringLiteral("junk%1").arg(i), 7, 8};
}

// The fixed ten-digit padding keeps name order equal to numeric order. For example, i = 123 gives
// "2020" + "0000000012" + "3" + ".TXT", and memoName(999) sorts before memoName(1000). The limit
// tests rely on this when they expect the first 3000 names to be memoName(0..2999).
QString memoName(int i)
{
    // The program's own names: 14 date digits, a tenths digit, ".TXT".
    return QStringLiteral("2020%1%2.TXT").arg(i / 10, 10, 10, QLatin1Char('0')).arg(i % 10);
}

void makeMemos(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i)
        writeFile(folder + memoName(i));
}

// ---------------------------------------------------------------- file times

struct ZoneCase {
    // POSIX TZ string. The sign is reversed from the usual notation, so "JST-9" is nine hours
    // ahead of UTC.
    const char* zone;
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    LocalFileTime expected;
};

class FromUnixUtc : public testing::TestWithParam<ZoneCase> {};

TEST_P(FromUnixUtc, AddsTheOffsetInForceAtThatInstant)
{
    const ZoneCase& c = GetParam();
    ZoneGuard zone(c.zone);
    // The result is local ticks: UTC ticks plus whichever offset the zone had at that instant, so
    // the summer row gets two hours and the winter row one.
    EXPECT_EQ(filetimes::fromUnixUtc(c.seconds, c.nanoseconds), c.expected);
}

// 3600 seconds times 10^7 ticks per second.
constexpr LocalFileTime hourTicks = 36'000'000'000ULL;

INSTANTIATE_TEST_SUITE_P(
    Table, FromUnixUtc,
    testing::Values(
        ZoneCase{"UTC0", 0, 0, unixEpochTicks},
        // Nanoseconds are cut to whole 100-ns ticks.
        ZoneCase{"UTC0", 1'700'000'000, 123'456'789,
                 unixEpochTicks + 1'700'000'000ULL * 10'000'000ULL + 1'234'567},
        ZoneCase{"JST-9", 0, 0, unixEpochTicks + 9 * hourTicks},
        // 2024-01-15 12:00 UTC (winter) and 2024-07-15 12:00 UTC (summer).
        ZoneCase{"CET-1CEST,M3.5.0,M10.5.0/3", 1'705'320'000,
                 0, fromCalendar({2024, 1, 15, 13, 0, 0, 0})},
        ZoneCase{"CET-1CEST,M3.5.0,M10.5.0/3", 1'721'044'800,
                 0, fromCalendar({2024, 7, 15, 14, 0, 0, 0})}));

struct CalendarCase {
    LocalFileTime ticks;
    CalendarTime fields;
};

class CalendarConversion : public testing::TestWithParam<CalendarCase> {};

// Checks both directions on every row. The split must give exact fields, and joining those fields
// must give back the same ticks. Each row's ticks are therefore whole milliseconds, like ...999 ms
// = ...9990000 ticks.
TEST_P(CalendarConversion, SplitsAndJoinsBothWays)
{
    const CalendarCase& c = GetParam();
    const CalendarTime got = filetimes::toCalendar(c.ticks);
    EXPECT_EQ(got.year, c.fields.year);
    EXPECT_EQ(got.month, c.fields.month);
    EXPECT_EQ(got.day, c.fields.day);
    EXPECT_EQ(got.hour, c.fields.hour);
    EXPECT_EQ(got.minute, c.fields.minute);
    EXPECT_EQ(got.second, c.fields.second);
    EXPECT_EQ(got.millisecond, c.fields.millisecond);
    EXPECT_EQ(fromCalendar(c.fields), c.ticks);
}

// Expected ticks were worked out independently from Python's datetime.
INSTANTIATE_TEST_SUITE_P(
    Table, CalendarConversion,
    testing::Values(CalendarCase{0, {1601, 1, 1, 0, 0, 0, 0}},
                    CalendarCase{unixEpochTicks, {1970, 1, 1, 0, 0, 0, 0}},
                    CalendarCase{125963423999990000ULL, {2000, 2, 29, 23, 59, 59, 999}},
                    CalendarCase{94405824000000000ULL, {1900, 3, 1, 0, 0, 0, 0}},
                    CalendarCase{133487139000000000ULL, {2024, 1, 3, 0, 5, 0, 0}},
                    CalendarCase{2650467743999990000ULL, {9999, 12, 31, 23, 59, 59, 999}}));

struct NameCase {
    const char* name;
    bool valid;
    CalendarTime time;
};

class MemoNameTime : public testing::TestWithParam<NameCase> {};

// t starts at 42 so a rejected name can be seen to leave the output untouched. The fifteenth digit
// is tenths of a second, as "...079.txt" giving 900 ms shows. Rows test that the extension matches
// in any case, and that 2023-02-29, month 13, hour 24, minute 60, 14 or 16 digits, a letter,
// another extension and a trailing suffix are all refused.
TEST_P(MemoNameTime, ReadsOnlyTheProgramsOwnNames)
{
    const NameCase& c = GetParam();
    LocalFileTime t = 42;
    EXPECT_EQ(filetimes::memoNameTime(c.name, t), c.valid);
    EXPECT_EQ(t, c.valid ? fromCalendar(c.time) : 42);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MemoNameTime,
    testing::Values(NameCase{"202401030005070.TXT", true, {2024, 1, 3, 0, 5, 7, 0}},
                    NameCase{"202401030005079.txt", true, {2024, 1, 3, 0, 5, 7, 900}},
                    NameCase{"199912312359599.Txt", true, {1999, 12, 31, 23, 59, 59, 900}},
                    NameCase{"202402290000000.TXT", true, {2024, 2, 29, 0, 0, 0, 0}},
                    NameCase{"202302290000000.TXT", false, {}},
                    NameCase{"202413030005070.TXT", false, {}},
                    NameCase{"202401032405070.TXT", false, {}},
                    NameCase{"202401030060070.TXT", false, {}},
                    NameCase{"20240103000507.TXT", false, {}},
                    NameCase{"2024010300050700.TXT", false, {}},
                    NameCase{"2024010300050a0.TXT", false, {}},
                    NameCase{"202401030005070.md_", false, {}},
                    NameCase{"202401030005070.TXT.bak", false, {}}));

// 123,456,789 ns is 1,234,567 ticks: 123 ms, which fromCalendar can express, plus 4567 ticks below
// the millisecond, added by hand. The last 89 ns are dropped.
TEST(ReadFileTimes, GivesTheLastWriteTimeInLocalTicks)
{
    ZoneGuard zone("JST-9");
    QTemporaryDir dir;
    const QString path = folderOf(dir) + QStringLiteral("plain.txt");
    writeFile(path);
    // 2021-05-06 07:08:09.1234567 UTC is 16:08 in Japan.
    setModified(path, 1'620'284'889, 123'456'789);
    LocalFileTime created = 0, updated = 0;
    ASSERT_TRUE(filetimes::readFileTimes(path, created, updated));
    EXPECT_EQ(updated, fromCalendar({2021, 5, 6, 16, 8, 9, 123}) + 4567);
}

// Opening with ReadWrite does not truncate, so the file is rewritten in place rather than
// replaced. The modification time then moves by 10^8 seconds, which is 10^15 ticks, while the
// creation time must not move.
TEST(ReadFileTimes, KeepsTheCreationTimeWhenAMemoIsRewrittenInPlace)
{
    ZoneGuard zone("UTC0"); // the two write times would straddle a daylight-saving change
    QTemporaryDir dir;
    const QString path = folderOf(dir) + QStringLiteral("202401030005070.TXT");
    writeFile(path, "first");
    setModified(path, 1'600'000'000);
    LocalFileTime created = 0, updated = 0;
    ASSERT_TRUE(filetimes::readFileTimes(path, created, updated));

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write("second, longer"), 14);
    }
    setModified(path, 1'700'000'000);
    LocalFileTime createdAgain = 0, updatedAgain = 0;
    ASSERT_TRUE(filetimes::readFileTimes(path, createdAgain, updatedAgain));
    EXPECT_NE(created, 0u);
    EXPECT_EQ(createdAgain, created);
    EXPECT_EQ(updatedAgain - updated, 100'000'000ULL * 10'000'000ULL);
}

// Uses readMemoTimes rather than filetimes::readFileTimes. On failure it returns false and leaves
// both outputs at their old values.
TEST(ReadFileTimes, StoresNothingForAMissingFile)
{
    QTemporaryDir dir;
    LocalFileTime created = 5, updated = 6;
    EXPECT_FALSE(readMemoTimes(folderOf(dir) + QStringLiteral("gone.txt"), created, updated));
    EXPECT_EQ(created, 5u);
    EXPECT_EQ(updated, 6u);
}

// ---------------------------------------------------------------- scanning

struct FolderCase {
    // Table rows: plain files, folders and symlinks to create, and the bare names the scan must
    // list, in QString::sort order.
    const char* name;
    std::vector<const char*> files;
    std::vector<const char*> folders;
    // Targets are relative, so each link points at a sibling in the same folder.
    std::vector<std::pair<const char*, const char*>> links; // name -> target
    QStringList expected;
};

class ScanFolder : public testing::TestWithParam<FolderCase> {};

// After the scan, pageCount must be one past the listed memos and countMemoFiles must agree with
// the scan. Every entry from pageCount up must be empty, even though fillWithJunk filled it first.
TEST_P(ScanFolder, ListsTxtFilesOfAnyCaseAndNoFolders)
{
    const FolderCase& c = GetParam();
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    for (const char* f : c.files)
        writeFile(folder + QString::fromUtf8(f));
    for (const char* d : c.folders)
        ASSERT_TRUE(QDir(folder).mkdir(QString::fromUtf8(d)));
    for (const auto& [name, target] : c.links)
        ASSERT_EQ(symlink(target, QFile::encodeName(folder + QString::fromUtf8(name)).constData()), 0);

    MemoList list;
    fillWithJunk(list);
    const int pageCount = scanMemoFolder(folder, list);

    EXPECT_EQ(pageCount, c.expected.size() + 1);
    EXPECT_EQ(listedNames(list, pageCount, folder), c.expected);
    EXPECT_EQ(countMemoFiles(folder), c.expected.size());
    for (int i = pageCount; i < MemoList::size(); ++i)
        ASSERT_TRUE(list[i].path.isEmpty()) << "entry " << i;
    EXPECT_TRUE(list.isBlank(pageCount, pageCount));
}

// "links" shows links are followed: alias.txt to a file is listed, while link.txt to a folder is
// not. "sub-folder" and "other names" show a folder named x.txt, a .txt.bak and an extensionless
// name are passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanFolder,
    testing::Values(
        FolderCase{"empty", {}, {}, {}, {}},
        FolderCase{"both cases", {"a.TXT", "b.txt"}, {}, {}, {"a.TXT", "b.txt"}},
        FolderCase{"sub-folder", {"y.txt"}, {"x.txt"}, {}, {"y.txt"}},
        FolderCase{"other names",
                   {"c.Txt", "notes.md", "a.txt.bak", "atxt", "202401030005070.TXT"},
                   {},
                   {},
                   {"202401030005070.TXT", "c.Txt"}},
        FolderCase{"links", {"f.txt"}, {"d"}, {{"alias.txt", "f.txt"}, {"link.txt", "d"}},
                   {"alias.txt", "f.txt"}},
        FolderCase{"japanese name", {"メモ.txt"}, {}, {}, {"メモ.txt"}}),
    caseName<FolderCase>);

// 1,000,000,000 s is 2001-09-09 01:46:40 UTC, and file i is i hours later, so under UTC0 its local
// hour is 1 + i. The inner while loop maps each listed path back to its i, so no listing order is
// assumed.
TEST(ScanFolder, StoresEachFilesOwnTimes)
{
    ZoneGuard zone("UTC0");
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    for (int i = 0; i < 6; ++i) {
        writeFile(folder + memoName(i));
        setModified(folder + memoName(i), 1'000'000'000 + i * 3600);
    }
    MemoList list;
    const int pageCount = scanMemoFolder(folder, list);
    ASSERT_EQ(pageCount, 7);
    for (int i = 1; i < pageCount; ++i) {
        int index = 0;
        while (index < 6 && list[i].path != folder + memoName(index))
            ++index;
        ASSERT_LT(index, 6) << list[i].path.toStdString();
        EXPECT_EQ(list[i].updated, fromCalendar({2001, 9, 9, 1 + index, 46, 40, 0}));
        LocalFileTime created = 0, updated = 0;
        ASSERT_TRUE(readMemoTimes(list[i].path, created, updated));
        EXPECT_EQ(list[i].created, created);
    }
}

class ScanTimesInZone : public testing::TestWithParam<const char*> {};

// A listing converts many times at once and may do so differently from a
// single file's look-up; both must give the same ticks, around daylight-saving
// changes too.
TEST_P(ScanTimesInZone, EqualEachFilesOwnLookUp)
{
    ZoneGuard zone(GetParam());
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // Daylight-saving changes of 2024 in Europe and in New Zealand, each with
    // the seconds around it, and times spread over four decades.
    std::vector<std::int64_t> times;
    // Each change instant gets neighbours one second and about an hour on either side. This
    // catches a conversion that picks the offset of the wrong side of the change.
    for (std::int64_t change : {1'711'846'800LL, 1'729'990'800LL, 1'712'412'000LL, 1'727'532'000LL})
        for (std::int64_t d : {-3601, -1, 0, 1, 3599})
            times.push_back(change + d);
    std::mt19937 rng(5);
    for (int i = 0; i < 30; ++i)
        times.push_back(631'152'000 + static_cast<std::int64_t>(rng() % 1'262'304'000U));
    for (size_t i = 0; i < times.size(); ++i) {
        const QString path = folder + QStringLiteral("t%1.txt").arg(i);
        writeFile(path);
        // 500 ns is 5 ticks, so a conversion that drops the sub-second part fails here too.
        setModified(path, times[i], 500);
    }

    MemoList list;
    const int pageCount = scanMemoFolder(folder, list);
    ASSERT_EQ(pageCount, static_cast<int>(times.size()) + 1);
    for (int i = 1; i < pageCount; ++i) {
        LocalFileTime created = 0, updated = 0;
        ASSERT_TRUE(readMemoTimes(list[i].path, created, updated));
        // Recovers the index from the name. For ".../t17.txt", mid skips the folder and the "t"
        // and chopped(4) drops ".txt", leaving "17" for times[17].
        const std::int64_t mtime = times[list[i].path.mid(folder.size() + 1).chopped(4).toUInt()];
        EXPECT_EQ(list[i].updated, updated) << list[i].path.toStdString();
        EXPECT_EQ(list[i].updated, filetimes::fromUnixUtc(mtime, 500));
        EXPECT_EQ(list[i].created, created);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, ScanTimesInZone,
                         testing::Values("UTC0", "JST-9", "CET-1CEST,M3.5.0,M10.5.0/3",
                                         "NZST-12NZDT,M9.5.0,M4.1.0/3", "Europe/Berlin",
                                         "Asia/Tokyo", "America/New_York"));

// A folder that does not exist is not an error: the scan gives pageCount 1 and still clears every
// junk entry, and the count is 0.
TEST(ScanFolder, MissingFolderGivesOnlyTheBlankEntry)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir) + QStringLiteral("missing/");
    MemoList list;
    fillWithJunk(list);
    EXPECT_EQ(scanMemoFolder(folder, list), 1);
    EXPECT_EQ(countMemoFiles(folder), 0);
    for (int i = 1; i < MemoList::size(); ++i)
        ASSERT_TRUE(list[i].path.isEmpty()) << "entry " << i;
}

// The start-up listing made on its own thread: the same as loading the
// creation index, scanning and settling the times, and given only for the
// folder it listed, only once, and not after it was dropped.
TEST(ScanFolder, ThePrescanListsAsTheScanDoesAndIsTakenOnceForItsOwnFolder)
{
    QTemporaryDir dir, data;
    const QString folder = folderOf(dir);
    for (const char* name : {"20200101000000.TXT", "b.txt", "c.TXT"}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("memo\r\n");
    }
    // The index remembers b.txt from long before its file's birth time.
    const QString indexFile = folderOf(data) + QStringLiteral("created.idx");
    {
        // The seeded index records b.txt with creation time 7 and gone.txt, which has no file. The
        // prescan must use the first and drop the second.
        CreationIndex seed;
        seed.reset(folder);
        seed.settle(folder + QStringLiteral("b.txt"), 7);
        seed.settle(folder + QStringLiteral("gone.txt"), 8);
        ASSERT_TRUE(seed.save(realFileOps(), indexFile));
    }
    // The reference result: load the index, scan, then settle creation times, all on this thread.
    MemoList scanned;
    CreationIndex scannedIndex;
    scannedIndex.load(indexFile, folder);
    const int pageCount = scanMemoFolder(folder, scanned);
    ASSERT_EQ(pageCount, 4);
    settleCreationTimes(scannedIndex, scanned, pageCount, true);

    MemoList listed;
    fillWithJunk(listed);
    CreationIndex index;
    {
        FolderPrescan prescan;
        prescan.start(folder, indexFile);
        // A take for another folder gives nothing and also uses up the listing, since the next
        // take for the right folder still gives pageCount 0.
        EXPECT_EQ(prescan.take(folder + QStringLiteral("other/"), indexFile, listed, index).pageCount, 0);
        EXPECT_EQ(prescan.take(folder, indexFile, listed, index).pageCount, 0);   // given only once
        prescan.start(folder, indexFile);
        // A different index file also counts as a mismatch.
        EXPECT_EQ(prescan.take(folder, indexFile + QStringLiteral(".other"), listed, index).pageCount, 0);
        EXPECT_EQ(index.size(), 0);
        EXPECT_EQ(listed[1].path, QStringLiteral("junk1"));   // nothing taken, nothing touched
    }
    {
        FolderPrescan prescan;
        prescan.start(folder, indexFile);
        const FolderPrescan::Listing taken = prescan.take(folder, indexFile, listed, index);
        // whole is true when the prescan listed the entire folder rather than only the newest
        // memos.
        EXPECT_EQ(taken.pageCount, pageCount);
        EXPECT_TRUE(taken.whole);
        EXPECT_EQ(prescan.take(folder, indexFile, listed, index).pageCount, 0);
    }
    for (int i = 1; i < MemoList::size(); ++i)
        ASSERT_EQ(listed[i].path, scanned[i].path) << "entry " << i;
    bool sawRemembered = false;
    for (int i = 1; i < pageCount; ++i) {
        EXPECT_EQ(listed[i].created, scanned[i].created) << "entry " << i;
        EXPECT_EQ(listed[i].updated, scanned[i].updated) << "entry " << i;
        EXPECT_EQ(listed[i].size, scanned[i].size) << "entry " << i;
        // b.txt's creation time of 7 can only come from the loaded index, because the file itself
        // was just made.
        sawRemembered = sawRemembered || listed[i].created == 7u;
    }
    EXPECT_TRUE(sawRemembered);
    EXPECT_EQ(index.folder(), folder);
    EXPECT_EQ(index.size(), 3);   // gone.txt dropped, the two new names recorded
    EXPECT_TRUE(index.changed());

    // A dropped prescan gives nothing, and one that is never started must still be destroyed
    // without trouble.
    FolderPrescan dropped;
    dropped.start(folder, indexFile);
    dropped.drop();
    EXPECT_EQ(dropped.take(folder, indexFile, listed, index).pageCount, 0);
    FolderPrescan never; // ends without ever listing

    // Asked for the two newest only: those, at the list's end, the index as it was loaded.
    sortMemoList(scanned, pageCount, 1);
    FolderPrescan newest;
    CreationIndex loaded;
    newest.start(folder, indexFile, 2);
    const FolderPrescan::Listing taken = newest.take(folder, indexFile, listed, loaded);
    EXPECT_EQ(taken.pageCount, pageCount);
    EXPECT_FALSE(taken.whole);
    // The loaded index holds the two names read from the file, unsettled, so it reports no change.
    EXPECT_EQ(loaded.size(), 2);
    EXPECT_FALSE(loaded.changed());
    for (int i = 1; i < MemoList::size(); ++i) {
        const QString expected = i == 2 || i == 3 ? scanned[i].path : QString();
        ASSERT_EQ(listed[i].path, expected) << "entry " << i;
    }
}

TEST(ScanFolder, ListsAFileWhoseTimesCannotBeReadWithZeroTimes)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // A dangling link: the scan lists it by name, but its times cannot be read, so all three time
    // fields stay zero instead of keeping the junk values.
    ASSERT_EQ(symlink("nowhere", QFile::encodeName(folder + QStringLiteral("gone.txt")).constData()), 0);
    MemoList list;
    fillWithJunk(list);   // what an earlier scan leaves behind
    ASSERT_EQ(scanMemoFolder(folder, list), 2);
    EXPECT_EQ(list[1].path, folder + QStringLiteral("gone.txt"));
    EXPECT_EQ(list[1].created, 0u);
    EXPECT_EQ(list[1].updated, 0u);
    EXPECT_EQ(list[1].birth, 0u);
    EXPECT_TRUE(timesUnread(list[1]));
}

TEST(ScanFolder, PassesOverANameThatIsNotUtf8)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    writeFile(folder + QStringLiteral("good.txt"));
    // The raw byte 0xFF makes the name invalid UTF-8. The file is made with ::open on raw bytes
    // because QFile would encode the name.
    const QByteArray bad = QFile::encodeName(folder) + QByteArray("bad\xff.txt");
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    MemoList list;
    const int pageCount = scanMemoFolder(folder, list);
    EXPECT_EQ(listedNames(list, pageCount, folder), QStringList{QStringLiteral("good.txt")});
    EXPECT_EQ(countMemoFiles(folder), 1);
    // QTemporaryDir cannot name this file to remove it.
    EXPECT_EQ(::unlink(bad.constData()), 0);
}

// makeMemos writes 3001 files. The scan keeps 3000 of them (pageCount 3001) and leaves entry 3001
// empty. The QSet confirms that the 3000 names kept are distinct.
TEST(ScanFolder, TakesAtMost3000FilesAndCountsToOnePast)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    makeMemos(folder, 3001);

    MemoList list;
    fillWithJunk(list);
    const int pageCount = scanMemoFolder(folder, list);
    EXPECT_EQ(pageCount, 3001);
    EXPECT_TRUE(list[3001].path.isEmpty());
    const QStringList names = listedNames(list, pageCount, folder);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 3000);
    EXPECT_EQ(countMemoFiles(folder), 3001);

    // The count stops at one past the limit: a 3002nd file still reports 3001.
    writeFile(folder + memoName(3001));
    EXPECT_EQ(countMemoFiles(folder), 3001);
}

TEST(ScanFolder, ListsNamesInNameOrderLetterCaseIgnoredAndPastTheLimitKeepsTheFirst)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // Made in an order of their own; the names set the listing's order.
    for (const char* name : {"b.txt", "a_.TXT", "A.txt", "B1.txt", "2.TXT", "ab.txt"})
        writeFile(folder + QString::fromLatin1(name));
    MemoList list;
    int pageCount = scanMemoFolder(folder, list);
    QStringList inOrder;
    for (int i = 1; i < pageCount; ++i)
        inOrder << list[i].path.mid(folder.size());
    EXPECT_EQ(inOrder, (QStringList{"2.TXT", "A.txt", "ab.txt", "a_.TXT", "b.txt", "B1.txt"}));

    // Past the limit the same first 3000 names are kept at every scan: the
    // folder check then finds nothing changed.
    QTemporaryDir many;
    const QString big = folderOf(many);
    makeMemos(big, 3005);
    pageCount = scanMemoFolder(big, list);
    QStringList expected;
    for (int i = 0; i < 3005; ++i)
        expected << memoName(i);
    // All names are fixed-width digits with ".TXT", so plain std::sort gives the same order as the
    // scan's case-folded order. The first 3000 are then memoName(0..2999).
    std::sort(expected.begin(), expected.end());
    expected = expected.mid(0, 3000);
    EXPECT_EQ(listedNames(list, pageCount, big), expected);
    MemoFolderCheck check;
    // The first check records the count of 3001 and reports a change. Only the second check
    // compares a fresh scan with the list.
    check.check(big, list, pageCount);
    EXPECT_EQ(check.check(big, list, pageCount), MemoFolderCheck::Outcome::Unchanged);
}

// ---------------------------------------------------------------- sorting

MemoList listOf(const std::vector<MemoEntry>& entries)
{
    // Entries go to positions 1..n and entry 0 stays default, matching a scan's layout. The list
    // size is assumed to be at least n + 1.
    MemoList list;
    for (size_t i = 0; i < entries.size(); ++i)
        list[static_cast<int>(i) + 1] = entries[i];
    return list;
}

// Ticks for a given time of day on one fixed date.
LocalFileTime at(int hour, int minute = 0)
{
    return fromCalendar({2024, 5, 1, hour, minute, 0, 0});
}

void expectSameEntries(const MemoList& a, const MemoList& b)
{
    // Compares every slot, including those past the memos, so a sort that writes beyond pageCount
    // also fails.
    for (int i = 0; i < MemoList::size(); ++i) {
        ASSERT_EQ(a[i].path, b[i].path) << "entry " << i;
        ASSERT_EQ(a[i].created, b[i].created) << "entry " << i;
        ASSERT_EQ(a[i].updated, b[i].updated) << "entry " << i;
    }
}

TEST(SortMemoList, PutsTheOldestFirstAndLeavesTheBlankEntry)
{
    // Sorted by creation (order 1), the list becomes nine (9:00), ten (10:00), eleven (11:00).
    // Updated times move with their entries: ten keeps at(12).
    MemoList list = listOf({{"ten", at(10), at(12)}, {"nine", at(9), at(13)}, {"eleven", at(11), at(11)}});
    sortMemoList(list, 4, 1);
    EXPECT_EQ(list[1].path, QStringLiteral("nine"));
    EXPECT_EQ(list[2].path, QStringLiteral("ten"));
    EXPECT_EQ(list[3].path, QStringLiteral("eleven"));
    EXPECT_EQ(list[2].updated, at(12)); // entries move whole
    EXPECT_TRUE(list[4].path.isEmpty());
}

struct TieCase {
    // A function pointer, so the fast sort and the reference exchange sort run on the same table.
    void (*sort)(MemoList&, int, int);
};

class SortTies : public testing::TestWithParam<TieCase> {};

TEST_P(SortTies, EqualKeysEndInTheExchangeSortsOrder)
{
    // B1 and B2 share the creation key 10:00. Both sorts must end with B2 before B1, the reverse
    // of their input order, so the fast sort has to reproduce this exact tie order, not merely
    // some stable one.
    MemoList list = listOf({{"B1", at(10), 0}, {"B2", at(10), 0}, {"A", at(9), 0}});
    GetParam().sort(list, 4, 1);
    EXPECT_EQ(list[1].path, QStringLiteral("A"));
    EXPECT_EQ(list[2].path, QStringLiteral("B2"));
    EXPECT_EQ(list[3].path, QStringLiteral("B1"));
}

INSTANTIATE_TEST_SUITE_P(BothSorts, SortTies,
                         testing::Values(TieCase{&sortMemoList}, TieCase{&exchangeSortMemoList}));

struct KeyCase {
    int order;
    QStringList expected;
};

class SortKey : public testing::TestWithParam<KeyCase> {};

TEST_P(SortKey, OrderOneSortsByCreationAndAnyOtherByUpdate)
{
    // By creation, y(1) < x(2) < z(3). By update, z(4) < x(5) < y(6). The table shows orders 0, 2
    // and 7 all fall back to the update key.
    MemoList list = listOf({{"x", at(2), at(5)}, {"y", at(1), at(6)}, {"z", at(3), at(4)}});
    sortMemoList(list, 4, GetParam().order);
    EXPECT_EQ((QStringList{list[1].path, list[2].path, list[3].path}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SortKey,
                         testing::Values(KeyCase{1, {"y", "x", "z"}}, KeyCase{2, {"z", "x", "y"}},
                                         KeyCase{0, {"z", "x", "y"}}, KeyCase{7, {"z", "x", "y"}}));

MemoList randomList(std::mt19937& rng, int n, LocalFileTime keyRange)
{
    // Keys are drawn from 0..keyRange-1, so a small range forces many equal keys, and a range of 1
    // makes every key equal.
    std::uniform_int_distribution<LocalFileTime> key(0, keyRange - 1);
    MemoList list;
    for (int i = 1; i <= n; ++i)
        list[i] = MemoEntry{QStringLiteral("m%1").arg(i), key(rng), key(rng)};
    return list;
}

TEST(SortMemoList, MatchesTheExchangeSortOnRandomListsWithTies)
{
    std::mt19937 rng(20240501);
    const LocalFileTime ranges[] = {1, 2, 3, 5, 8, 40, 1'000'000'000};
    for (int trial = 0; trial < 3000; ++trial) {
        // n runs from 0 to 40 memos, so the empty list and a single entry both come up.
        const int n = static_cast<int>(rng() % 41);
        const LocalFileTime range = ranges[rng() % std::size(ranges)];
        const int order = 1 + static_cast<int>(rng() % 2);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " n " << n << " range " << range);
        MemoList fast = randomList(rng, n, range);
        MemoList reference = fast;
        sortMemoList(fast, n + 1, order);
        exchangeSortMemoList(reference, n + 1, order);
        expectSameEntries(fast, reference);
        // expectSameEntries asserts inside a helper, which only returns from that helper. The test
        // itself stops here after the first mismatch instead of reporting up to 3000 trials.
        if (HasFatalFailure())
            return;
    }
}

struct LargeCase {
    const char* name;
    LocalFileTime keyRange;
    // Only the creation keys are rearranged. Sorting through reverse iterators leaves the keys in
    // descending order from entry 1 to entry 3000.
    bool descending; // keys given newest first, as some file systems list
};

class SortLarge : public testing::TestWithParam<LargeCase> {};

TEST_P(SortLarge, MatchesTheExchangeSortOnAFullList)
{
    std::mt19937 rng(7);
    MemoList fast = randomList(rng, 3000, GetParam().keyRange);
    if (GetParam().descending) {
        std::vector<LocalFileTime> keys;
        for (int i = 1; i <= 3000; ++i)
            keys.push_back(fast[i].created);
        std::sort(keys.rbegin(), keys.rend());
        for (int i = 1; i <= 3000; ++i)
            fast[i].created = keys[static_cast<size_t>(i - 1)];
    }
    MemoList reference = fast;
    // pageCount 3001 is a full list of 3000 memos, sorted by creation.
    sortMemoList(fast, 3001, 1);
    exchangeSortMemoList(reference, 3001, 1);
    expectSameEntries(fast, reference);
}

INSTANTIATE_TEST_SUITE_P(Table, SortLarge,
                         testing::Values(LargeCase{"distinct", 1ULL << 60, false},
                                         LargeCase{"many_ties", 50, false},
                                         LargeCase{"descending_ties", 300, true}),
                         caseName<LargeCase>);

// ---------------------------------------------------------------- labels

struct LabelCase {
    CalendarTime created;
    // With updatedDelta 0 and no year in updated, both times are equal and the label shows one
    // date.
    LocalFileTime updatedDelta; // ticks after created
    CalendarTime updated;       // used when updatedDelta is 0 and this has a year
    const char* expected;
};

class DateLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(DateLabel, WritesDatesWithoutLeadingZerosExceptTheMinute)
{
    const LabelCase& c = GetParam();
    const LocalFileTime created = fromCalendar(c.created);
    // A zero year marks the updated field as unused.
    const LocalFileTime updated =
        c.updated.year ? fromCalendar(c.updated) : created + c.updatedDelta;
    EXPECT_EQ(formatDateLabel(MemoEntry{QStringLiteral("x"), created, updated}),
              QString::fromUtf8(c.expected));
}

// Seconds and milliseconds never appear: 9:05:59.999 shows as 9:05. A differing update adds four
// spaces, "Update:" and the second date, as the 1999 row shows.
INSTANTIATE_TEST_SUITE_P(
    Table, DateLabel,
    testing::Values(
        LabelCase{{2024, 1, 3, 0, 5, 0, 0}, 0, {}, "2024/1/3 0:05"},
        LabelCase{{2001, 6, 25, 9, 5, 59, 999}, 0, {}, "2001/6/25 9:05"},
        LabelCase{{2010, 11, 30, 23, 10, 0, 0}, 0, {}, "2010/11/30 23:10"},
        LabelCase{{1999, 12, 1, 23, 56, 0, 0}, 0, {2001, 6, 25, 12, 57, 0, 0},
                  "1999/12/1 23:56    Update:2001/6/25 12:57"},
        // Any difference counts, even one within the same minute.
        LabelCase{{2024, 1, 3, 0, 5, 0, 0}, 1, {}, "2024/1/3 0:05    Update:2024/1/3 0:05"}));

// ---------------------------------------------------------------- entries

struct BlankCase {
    int entry;
    bool blank;
};

class IsBlank : public testing::TestWithParam<BlankCase> {};

TEST_P(IsBlank, TreatsEverythingOutsideTheMemosAsBlank)
{
    // Entry 2 has an empty path inside the memos, and pageCount is 4 for three memos.
    MemoList list = listOf({{"a", 1, 1}, {"", 2, 2}, {"c", 3, 3}});
    list[5].path = QStringLiteral("stale"); // above pageCount: blank whatever it holds
    EXPECT_EQ(list.isBlank(GetParam().entry, 4), GetParam().blank);
}

// Entries -1 and 0, the empty entry 2, and every entry from pageCount 4 upward count as blank,
// including the stale entry 5 and the far-off 3002.
INSTANTIATE_TEST_SUITE_P(Table, IsBlank,
                         testing::Values(BlankCase{-1, true}, BlankCase{0, true}, BlankCase{1, false},
                                         BlankCase{2, true}, BlankCase{3, false}, BlankCase{4, true},
                                         BlankCase{5, true}, BlankCase{3002, true}));

struct RemoveCase {
    int t;
    QStringList remaining;
};

class RemoveEntry : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveEntry, ShiftsLaterEntriesDownWhole)
{
    MemoList list = listOf({{"a", 1, 10}, {"b", 2, 20}, {"c", 3, 30}});
    // removeEntry returns the new pageCount, one less. The remaining entries keep their order.
    EXPECT_EQ(list.removeEntry(GetParam().t, 4), 3);
    EXPECT_EQ((QStringList{list[1].path, list[2].path}), GetParam().remaining);
    for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(list[i].updated, list[i].created * 10);
    // The slot the last entry moved out of is cleared, not left holding a copy.
    EXPECT_TRUE(list[3].path.isEmpty());
    EXPECT_TRUE(list[4].path.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, RemoveEntry,
                         testing::Values(RemoveCase{1, {"b", "c"}}, RemoveCase{2, {"a", "c"}},
                                         RemoveCase{3, {"a", "b"}}));

// ---------------------------------------------------------------- folder check

using Outcome = MemoFolderCheck::Outcome;

int changewatchEntry(const MemoList& list, int pageCount, const QString& path)
{
    // Returns 0 when not found, which is never a memo index.
    for (int i = 1; i < pageCount; ++i) {
        if (list[i].path == path)
            return i;
    }
    return 0;
}

TEST(MemoFolderCheck, FirstCheckReportsAChangeOnlyWhenFilesExist)
{
    QTemporaryDir emptyDir, fullDir;
    makeMemos(folderOf(fullDir), 2);
    MemoList list;
    MemoFolderCheck empty, full;
    // A fresh check starts from a count of 0. An empty folder therefore matches it and reports no
    // change, while two files report a change and are remembered.
    EXPECT_EQ(empty.check(folderOf(emptyDir), list, 1), Outcome::Unchanged);
    EXPECT_EQ(full.check(folderOf(fullDir), list, 1), Outcome::Changed);
    EXPECT_EQ(full.lastSeenFileCount(), 2);
}

struct ChangeCase {
    const char* name;
    void (*change)(const QString& folder);
    Outcome expected;
};

class FolderChange : public testing::TestWithParam<ChangeCase> {};

TEST_P(FolderChange, SecondCheckSeesWhatChangedOutside)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    for (int i = 0; i < 4; ++i) {
        writeFile(folder + memoName(i));
        // The files get distinct modification times, one second apart, so the "touched" case is a
        // real change.
        setModified(folder + memoName(i), 1'600'000'000 + i);
    }
    MemoFolderCheck check;
    MemoList list;
    ASSERT_EQ(check.check(folder, list, 1), Outcome::Changed);
    const int pageCount = scanMemoFolder(folder, list);
    // Sorted by update (order 2), so the check must not depend on the list being in name order.
    sortMemoList(list, pageCount, 2);

    GetParam().change(folder);
    EXPECT_EQ(check.check(folder, list, pageCount), GetParam().expected);
}

// "renamed" keeps the count but changes a path. "touched" keeps names but changes a time. A
// non-.txt file or a folder named box.txt must not count as a change at all.
INSTANTIATE_TEST_SUITE_P(
    Table, FolderChange,
    testing::Values(
        ChangeCase{"nothing", [](const QString&) {}, Outcome::Unchanged},
        ChangeCase{"renamed",
                   [](const QString& f) {
                       ASSERT_TRUE(QFile::rename(f + memoName(1), f + QStringLiteral("renamed.txt")));
                   },
                   Outcome::Changed},
        ChangeCase{"touched", [](const QString& f) { setModified(f + memoName(2), 1'700'000'000); },
                   Outcome::Changed},
        ChangeCase{"added", [](const QString& f) { writeFile(f + QStringLiteral("new.txt")); },
                   Outcome::Changed},
        ChangeCase{"deleted", [](const QString& f) { ASSERT_TRUE(QFile::remove(f + memoName(0))); },
                   Outcome::Changed},
        ChangeCase{"other_file", [](const QString& f) { writeFile(f + QStringLiteral("notes.md")); },
                   Outcome::Unchanged},
        ChangeCase{"sub_folder",
                   [](const QString& f) { ASSERT_TRUE(QDir(f).mkdir(QStringLiteral("box.txt"))); },
                   Outcome::Unchanged}),
    caseName<ChangeCase>);

TEST(MemoFolderCheck, ReportsOverCapacityWhenTheCountChangesAt3000OrMore)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    makeMemos(folder, 3001);

    MemoFolderCheck check;
    MemoList list;
    // Any count change that lands at maxMemoFiles or above is reported as ChangedOverCapacity,
    // starting with the first check.
    EXPECT_EQ(check.check(folder, list, 1), Outcome::ChangedOverCapacity);
    const int pageCount = scanMemoFolder(folder, list);
    ASSERT_EQ(pageCount, 3001);
    sortMemoList(list, pageCount, 1);
    EXPECT_EQ(check.check(folder, list, pageCount), Outcome::Unchanged);

    // Dropping the one file the list left out keeps the list right but the
    // count still changes, to exactly 3000.
    QSet<QString> listed;
    for (int i = 1; i < pageCount; ++i)
        listed.insert(list[i].path);
    int unlisted = 0;
    // Since the scan keeps the first 3000 names, the first name missing from the list is
    // memoName(3000).
    while (listed.contains(folder + memoName(unlisted)))
        ++unlisted;
    ASSERT_TRUE(QFile::remove(folder + memoName(unlisted)));
    // The count goes from 3001 to 3000. This is still at or above the limit, so the over-capacity
    // outcome is reported although the list is still right.
    EXPECT_EQ(check.check(folder, list, pageCount), Outcome::ChangedOverCapacity);
    EXPECT_EQ(check.check(folder, list, pageCount), Outcome::Unchanged);

    ASSERT_TRUE(QFile::remove(list[1].path));
    // Removing a listed file drops the count to 2999, below the limit, so the outcome is a plain
    // change.
    EXPECT_EQ(check.check(folder, list, pageCount), Outcome::Changed);
    EXPECT_EQ(check.lastSeenFileCount(), 2999);
}

// A file whose times cannot be read, ticked as the window does: every change
// rescans, settles the creation times and sorts. Such a file changes the
// folder when it comes, goes or becomes readable, and at no other tick.
class UnreadableTimes : public testing::TestWithParam<int> {};

TEST_P(UnreadableTimes, ChangeTheFolderOnlyWhenTheyComeOrGo)
{
    QTemporaryDir dir, elsewhere;
    const QString folder = folderOf(dir);
    writeFile(folder + QStringLiteral("a.txt"));
    setModified(folder + QStringLiteral("a.txt"), 1'600'000'000);
    writeFile(folder + QStringLiteral("z.txt"));
    setModified(folder + QStringLiteral("z.txt"), 1'600'000'100);
    const QString link = folder + QStringLiteral("m.txt");
    // The link target lives in another temporary folder, so creating or removing it never touches
    // the memo folder's own entries.
    const QString target = folderOf(elsewhere) + QStringLiteral("target");

    MemoFolderCheck check;
    CreationIndex index;
    index.reset(folder);
    MemoList list;
    int pageCount = 1;
    // Mirrors the window's tick. Each change rescans, settles creation times from the same index
    // the check is given, and sorts by the order under test (1 or 2).
    const auto tick = [&] {
        const Outcome outcome = check.check(folder, list, pageCount, &index);
        if (outcome != Outcome::Unchanged) {
            pageCount = scanMemoFolder(folder, list);
            settleCreationTimes(index, list, pageCount, true);
            sortMemoList(list, pageCount, GetParam());
        }
        return outcome;
    };
    // A step passes only if the first tick sees a change and the next three see none. Without the
    // three quiet ticks, a file whose times keep changing between scans would go unnoticed.
    const auto settles = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(tick(), Outcome::Changed);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tick(), Outcome::Unchanged) << "tick " << i;
    };

    settles("first look");
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    settles("a link to nowhere comes");
    // Three entries: a.txt, z.txt and the dangling m.txt, so pageCount is 4.
    ASSERT_EQ(pageCount, 4);
    const int dangling = changewatchEntry(list, pageCount, link);
    ASSERT_GT(dangling, 0);
    EXPECT_TRUE(timesUnread(list[dangling]));

    writeFile(target);
    setModified(target, 1'600'000'050);
    settles("its target comes");
    const int readable = changewatchEntry(list, pageCount, link);
    ASSERT_GT(readable, 0);
    LocalFileTime created = 0, updated = 0;
    ASSERT_TRUE(readMemoTimes(link, created, updated));
    // Once the target exists, the listed times come from the file through the link.
    EXPECT_EQ(list[readable].created, created);   // not held at zero by the index
    EXPECT_EQ(list[readable].updated, updated);

    ASSERT_TRUE(QFile::remove(target));
    settles("its target goes");
    ASSERT_TRUE(QFile::remove(link));
    settles("the link goes");
    EXPECT_EQ(pageCount, 3);
}

INSTANTIATE_TEST_SUITE_P(BothSorts, UnreadableTimes, testing::Values(1, 2));

// The check done step by step, without shortcuts: count, then a
// fresh scan compared by the nested search.
Outcome stepByStepCheck(int& lastSeen, const QString& folder, const MemoList& list, int pageCount)
{
    // The reference check: a count change alone decides the outcome and updates lastSeen. Only
    // when the count matches does a fresh scan get compared with the list.
    const int n = countMemoFiles(folder);
    if (n != lastSeen) {
        lastSeen = n;
        return n >= maxMemoFiles ? Outcome::ChangedOverCapacity : Outcome::Changed;
    }
    MemoList fresh;
    scanMemoFolder(folder, fresh);
    // Both ranges use the listed pageCount. If the fresh scan found fewer files, its extra slots
    // are empty paths that match nothing, and the outcome is a change.
    return memoEntriesDifferQuadratic(fresh.range(1, pageCount), list.range(1, pageCount))
               ? Outcome::Changed
               : Outcome::Unchanged;
}

TEST(MemoFolderCheck, AgreesWithTheStepByStepCheckThroughRandomChanges)
{
    std::mt19937 rng(11);
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // Six possible names, so creates, removes and renames often hit existing files.
    const auto file = [&](unsigned k) { return folder + QStringLiteral("f%1.txt").arg(k % 6); };
    MemoFolderCheck check;
    int lastSeen = 0;
    MemoList list;
    int pageCount = 1;
    int outcomes[2] = {0, 0};
    for (int step = 0; step < 600; ++step) {
        switch (rng() % 9) {
        case 0:
            // symlink fails when the name is already taken, and that failure is ignored on purpose
            // in this random walk.
            if (rng() % 3 == 0) // a link to nowhere: listed, its times unreadable
                (void)symlink("nowhere", QFile::encodeName(file(rng())).constData());
            else
                writeFile(file(rng()));
            break;
        case 1: QFile::remove(file(rng())); break;
        // QFile::rename fails when the source is missing or the target exists. Either way the step
        // just leaves the folder as it was.
        case 2: QFile::rename(file(rng()), file(rng())); break;
        case 3:
            if (QFile::exists(file(step)))
                setModified(file(step), 1'600'000'000 + rng() % 3);
            break;
        case 4:
            // Toggles a folder whose name ends in .txt, which the check must never count as a
            // memo.
            if (QDir(folder).exists(QStringLiteral("box.txt")))
                QDir(folder).rmdir(QStringLiteral("box.txt"));
            else
                QDir(folder).mkdir(QStringLiteral("box.txt"));
            break;
        case 5:
        case 6:
            // A rescan stands in for the window catching up. Until then, the list can lag behind
            // the folder.
            pageCount = scanMemoFolder(folder, list);
            sortMemoList(list, pageCount, 1 + static_cast<int>(rng() % 2));
            break;
        case 7:
            // A list out of step with the folder: a lost entry or a blanked path.
            if (pageCount > 1) {
                // t is in 1..pageCount-1, a real memo.
                const int t = 1 + static_cast<int>(rng() % static_cast<unsigned>(pageCount - 1));
                if (rng() % 2)
                    pageCount = list.removeEntry(t, pageCount);
                else
                    list[t] = MemoEntry{};
            }
            break;
        default: break;
        }
        SCOPED_TRACE(testing::Message() << "step " << step);
        const Outcome expected = stepByStepCheck(lastSeen, folder, list, pageCount);
        ASSERT_EQ(check.check(folder, list, pageCount), expected);
        // Both must also agree on the remembered count, since the next step's outcome depends on
        // it.
        ASSERT_EQ(check.lastSeenFileCount(), lastSeen);
        ++outcomes[expected == Outcome::Unchanged ? 0 : 1];
    }
    // Both answers must come up often for the agreement to mean much.
    EXPECT_GT(outcomes[0], 60);
    // 600 steps must give each outcome more than 60 times; otherwise the agreement proves little.
    EXPECT_GT(outcomes[1], 60);
}

struct CompareCase {
    const char* name;
    std::vector<MemoEntry> fresh;
    std::vector<MemoEntry> listed;
    bool differ;
};

class CompareEntries : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareEntries, LinearAndLiteralAgree)
{
    const CompareCase& c = GetParam();
    EXPECT_EQ(memoEntriesDiffer(c.fresh, c.listed), c.differ);
    EXPECT_EQ(memoEntriesDifferQuadratic(c.fresh, c.listed), c.differ);
}

// An entry differs when its path is missing from the other side or its times differ. Duplicates
// with equal times do not count as a difference, while duplicates with other times do. Paths
// compare with letter case, so a.TXT and a.txt differ.
INSTANTIATE_TEST_SUITE_P(
    Table, CompareEntries,
    testing::Values(
        CompareCase{"same_in_other_order", {{"a", 1, 2}, {"b", 3, 4}}, {{"b", 3, 4}, {"a", 1, 2}}, false},
        CompareCase{"missing_path", {{"a", 1, 2}, {"c", 3, 4}}, {{"b", 3, 4}, {"a", 1, 2}}, true},
        CompareCase{"other_created", {{"a", 1, 2}}, {{"a", 9, 2}}, true},
        CompareCase{"other_updated", {{"a", 1, 2}}, {{"a", 1, 9}}, true},
        // A fresh scan shorter than the list leaves empty paths, found nowhere.
        CompareCase{"fresh_scan_short", {{"a", 1, 2}, {"", 0, 0}}, {{"a", 1, 2}, {"b", 3, 4}}, true},
        CompareCase{"listed_twice_other_times", {{"a", 1, 2}}, {{"a", 1, 2}, {"a", 1, 3}}, true},
        CompareCase{"listed_twice_same_times", {{"a", 1, 2}}, {{"a", 1, 2}, {"a", 1, 2}}, false},
        CompareCase{"letter_case_matters", {{"a.TXT", 1, 2}}, {{"a.txt", 1, 2}}, true}),
    caseName<CompareCase>);

TEST(CompareEntries, LinearAgreesWithLiteralOnRandomLists)
{
    std::mt19937 rng(99);
    int differing = 0;
    for (int trial = 0; trial < 5000; ++trial) {
        const auto make = [&](int n) {
            std::vector<MemoEntry> v;
            for (int i = 0; i < n; ++i) {
                const int p = static_cast<int>(rng() % 6);
                // Paths p0..p4 or empty, and times of only 0 or 1, so matches, near-matches and
                // duplicates are all frequent.
                v.push_back({p == 5 ? QString() : QStringLiteral("p%1").arg(p), rng() % 2, rng() % 2});
            }
            return v;
        };
        // The fresh side has 0 to 4 entries and the listed side 0 to 6, so either side is
        // sometimes empty or longer than the other.
        const std::vector<MemoEntry> fresh = make(static_cast<int>(rng() % 5));
        const std::vector<MemoEntry> listed = make(static_cast<int>(rng() % 7));
        const bool expected = memoEntriesDifferQuadratic(fresh, listed);
        differing += expected;
        ASSERT_EQ(memoEntriesDiffer(fresh, listed), expected) << "trial " << trial;
    }
    // Both answers must have come up often for the comparison to mean much.
    EXPECT_GT(differing, 500);
    EXPECT_LT(differing, 4500);
}

} // namespace

// ---------------------------------------------------------------- newest memos

// The last `wanted` entries of the list start-up makes, and whether any of
// them shares its creation time with the entry before it.
struct ListTail {
    // pageCount of the full listing. The tail holds at most wanted entries, fewer when the folder
    // has fewer memos.
    int pageCount = 1;
    std::vector<MemoEntry> entries;
    // The first tail entry is also compared with the one just before the tail, but never with the
    // blank entry 0. For example, with pageCount 16 and wanted 2, entries 14 and 15 are taken, and
    // 14 is compared with 13 and 15 with 14.
    bool tie = false;
};
// The index is taken by value, so settling it here leaves the caller's index as it was for
// listNewestMemos.
ListTail tailOfFullListing(const QString& folder, CreationIndex index, int wanted)
{
    auto list = std::make_unique<MemoList>();
    ListTail tail;
    tail.pageCount = scanMemoFolder(folder, *list);
    settleCreationTimes(index, *list, tail.pageCount, true);
    sortMemoList(*list, tail.pageCount, 1);
    // std::max keeps the start at 1 when wanted is not smaller than the number of memos.
    for (int i = std::max(1, tail.pageCount - wanted); i < tail.pageCount; ++i) {
        tail.entries.push_back((*list)[i]);
        tail.tie = tail.tie || (i > 1 && (*list)[i].created == (*list)[i - 1].created);
    }
    return tail;
}

// Recorded times above, below and equal to the files' own, names the index
// lacks, copied memos and an unreadable file, drawn at random: the newest
// memos are always those of the full listing, and are refused exactly when
// one of them ties with its neighbour.
TEST(NewestMemos, AreTheFullListingsLastEntriesOrRefusedOnATie)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names << QStringLiteral("plain%1.txt").arg(i) << memoName(i * 13);
    for (const QString& name : names)
        writeFile(folder + name);
    // A dangling link whose times cannot be read is among the names.
    ASSERT_EQ(symlink("nowhere", QFile::encodeName(folder + QStringLiteral("dangling.TXT")).constData()), 0);
    names << QStringLiteral("dangling.TXT");
    LocalFileTime now = 0, unused = 0;
    // The first file's creation time serves as "now" for choosing recorded times around it.
    ASSERT_TRUE(readMemoTimes(folder + names.first(), now, unused));
    const LocalFileTime day = 24ull * 3600 * 10'000'000;
    // Recorded times include a day before and after now, two that differ by one tick, and the
    // near-zero value 5. The rounds therefore see times above, below and almost equal to the
    // files' own.
    const std::vector<LocalFileTime> recordable{now - 3 * day, now - 2 * day, now - 2 * day + 1,
                                                now - day, now + day, 5};

    std::mt19937 rng(11);
    int refused = 0, given = 0;
    for (int round = 0; round < 400; ++round) {
        CreationIndex index;
        index.reset(folder);
        for (const QString& name : names) {
            // About one name in eight is left unrecorded, so some creation times come from the
            // files themselves.
            if (rng() % 8 != 0)
                index.settle(folder + name, recordable[rng() % recordable.size()]);
        }
        const int wanted = 1 + static_cast<int>(rng() % 3);
        const ListTail full = tailOfFullListing(folder, index, wanted);
        // A copy, so the size check after listNewestMemos shows that the index was not grown or
        // trimmed.
        const CreationIndex before = index;
        const auto newest = store::listNewestMemos(folder, index, wanted);
        EXPECT_EQ(index.size(), before.size());
        // A tie in the full listing's tail is exactly when listNewestMemos gives no answer.
        ASSERT_EQ(newest.has_value(), !full.tie) << "round " << round;
        if (!newest) {
            ++refused;
            continue;
        }
        ++given;
        EXPECT_EQ(newest->pageCount, full.pageCount);
        ASSERT_EQ(newest->entries.size(), full.entries.size()) << "round " << round;
        for (size_t k = 0; k < full.entries.size(); ++k) {
            const MemoEntry& got = newest->entries[k];
            const MemoEntry& want = full.entries[k];
            EXPECT_EQ(got.path, want.path) << "round " << round << ", entry " << k;
            EXPECT_EQ(got.created, want.created) << "round " << round << ", entry " << k;
            EXPECT_EQ(got.updated, want.updated) << "round " << round << ", entry " << k;
            EXPECT_EQ(got.birth, want.birth) << "round " << round << ", entry " << k;
        }
    }
    // Both ways out were taken many times.
    EXPECT_GT(refused, 10);
    EXPECT_GT(given, 200);
}

// Past the limit the newest are those of the first 3000 names, as listed.
TEST(NewestMemos, PastTheLimitAreAmongTheListedNames)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // Five files past the limit, with an empty index, so every creation time comes from the files.
    makeMemos(folder, maxMemoFiles + 5);
    CreationIndex index;
    index.reset(folder);
    const ListTail full = tailOfFullListing(folder, index, 2);
    const auto newest = store::listNewestMemos(folder, index, 2);
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->pageCount, maxMemoFiles + 1);
    ASSERT_EQ(newest->entries.size(), 2u);
    // The newest is the last of the first 3000 names, not one of the five left out.
    EXPECT_EQ(newest->entries[1].path, folder + memoName(maxMemoFiles - 1));
    EXPECT_EQ(newest->entries[0].path, full.entries[0].path);
    EXPECT_EQ(newest->entries[1].path, full.entries[1].path);
}

TEST(NewestMemos, OfAnEmptyOrMissingFolderThereAreNone)
{
    QTemporaryDir dir;
    // Both an empty folder and a missing one give pageCount 1 and no entries.
    for (const QString& folder : {folderOf(dir), folderOf(dir) + QStringLiteral("missing/")}) {
        CreationIndex index;
        index.reset(folder);
        const auto newest = store::listNewestMemos(folder, index, 2);
        ASSERT_TRUE(newest.has_value());
        EXPECT_EQ(newest->pageCount, 1);
        EXPECT_TRUE(newest->entries.empty());
    }
}

TEST(NewestMemos, GoAtTheEndOfAnOtherwiseEmptyList)
{
    store::NewestMemos newest;
    // pageCount 6 with two entries puts them at 4 and 5, the last two memo slots.
    newest.pageCount = 6;
    newest.entries = {MemoEntry{QStringLiteral("/m/a.txt"), 1, 2, 1}, MemoEntry{QStringLiteral("/m/b.txt"), 3, 4, 3}};
    MemoList list;
    fillWithJunk(list);
    store::placeNewestMemos(newest, list);
    for (int i = 0; i < MemoList::size(); ++i) {
        // Every other slot, entry 0 and the junk above pageCount included, must be cleared.
        const QString expected = i == 4 ? QStringLiteral("/m/a.txt") : i == 5 ? QStringLiteral("/m/b.txt") : QString();
        ASSERT_EQ(list[i].path, expected) << "entry " << i;
    }
    EXPECT_EQ(list[5].created, 3u);
    // Entry 3 lies inside the memos but is empty, so it counts as blank.
    EXPECT_TRUE(list.isBlank(3, 6));
}

// ---------------------------------------------------------------- newest memos kept for the next start

namespace {

// A folder of memos, its index on disk, and the list a whole listing makes,
// sorted by creation, with the folder still for a minute before it.
struct RecordedFolder {
    QTemporaryDir dir;
    QTemporaryDir data;
    // The members are initialised in declaration order, so dir exists before folderOf(dir) runs,
    // and data before the paths inside it are built.
    QString folder = folderOf(dir);
    QString indexFile = folderOf(data) + QStringLiteral("created.idx");
    QString recordFile = folderOf(data) + QStringLiteral("newest.dat");
    // The list is reached through a pointer, so the other members and lambdas take RecordedFolder
    // by reference and never copy a MemoList.
    std::unique_ptr<MemoList> list = std::make_unique<MemoList>();
    int pageCount = 1;
    std::optional<filetimes::PathStamp> stamp;
    // Seconds since the Unix epoch, taken when the listing began.
    std::int64_t listedAt = 0;

    explicit RecordedFolder(int memos = 5)
    {
        makeMemos(folder, memos);
        // Files made together may share a birth time: the index tells them
        // apart, and keeps the place of the last one, copied in later.
        CreationIndex index;
        index.reset(folder);
        // Names 0..memos-2 are recorded one second apart (10^7 ticks) from 1,000,000 ticks up. The
        // last name gets 1000, earlier than all of them, so sorting by creation puts it first.
        for (int i = 0; i + 1 < memos; ++i)
            index.settle(folder + memoName(i), 1'000'000 + LocalFileTime(i) * 10'000'000);
        index.settle(folder + memoName(memos - 1), 1000);
        // Saved to disk so readNewestRecord and the prescan can compare the record against this
        // index file.
        index.save(realFileOps(), indexFile);
        list_(index);
    }
    void list_(CreationIndex index)
    {
        // The order matters. The folder's time is set a minute back, then the stamp is taken, then
        // the folder is scanned. Any change made after the stamp then shows up in the folder's
        // time.
        listedAt = std::time(nullptr);
        setModified(folder, listedAt - 60);
        stamp = filetimes::pathStamp(folder);
        pageCount = scanMemoFolder(folder, *list);
        settleCreationTimes(index, *list, pageCount, true);
        sortMemoList(*list, pageCount, 1);
    }
    bool record(int kept = 2)
    {
        // Records the last kept entries of the sorted list, together with the stamp, the listing
        // time and the index file.
        return store::recordNewestMemos(realFileOps(), recordFile, folder, *stamp, listedAt,
                                        indexFile, *list, pageCount, kept);
    }
    std::optional<store::NewestMemos> read(int wanted = 2) const
    {
        return store::readNewestRecord(recordFile, folder, indexFile, wanted);
    }
};

struct RecordChange {
    const char* name;
    std::function<void(RecordedFolder&)> change;
};

class NewestRecordChanged : public testing::TestWithParam<RecordChange> {};

} // namespace

TEST(NewestRecord, GivesTheWholeListingsNewestMemosWithTheirTimesReadAgain)
{
    RecordedFolder f;
    if (!filetimes::keepsExactFolderTimes(f.folder))
        GTEST_SKIP() << "the temporary folder's file system keeps no exact folder times";
    // Three memos before, the copied last memo was sorted first by its early recorded time. The
    // two newest are memoName(2) and memoName(3).
    ASSERT_TRUE(f.record());
    // A memo rewritten in place keeps its place; its new time shows.
    const QString newest = (*f.list)[f.pageCount - 1].path;
    // Setting a file's modification time does not alter the folder's own times, so the record
    // stays usable.
    setModified(newest, f.listedAt + 30);
    const auto got = f.read();
    ASSERT_TRUE(got.has_value());
    // Five memos give pageCount 6.
    EXPECT_EQ(got->pageCount, 6);
    ASSERT_EQ(got->entries.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const MemoEntry& want = (*f.list)[f.pageCount - 2 + k];
        EXPECT_EQ(got->entries[k].path, want.path) << k;
        EXPECT_EQ(got->entries[k].created, want.created) << k;
        EXPECT_EQ(got->entries[k].birth, want.birth) << k;
    }
    EXPECT_EQ(got->entries[1].path, f.folder + memoName(3));   // the copied one is the oldest
    LocalFileTime created = 0, updated = 0;
    ASSERT_TRUE(readMemoTimes(newest, created, updated));
    // The updated time is read again from the file, giving the new time set above, while creation
    // and birth come from the record.
    EXPECT_EQ(got->entries[1].updated, updated);
    EXPECT_EQ(f.read(1)->entries.size(), 1u);

    // The prescan shows them without a thread, and leaves the index unread.
    FolderPrescan prescan;
    // The extra arguments ask for the two newest from the record file.
    prescan.start(f.folder, f.indexFile, 2, f.recordFile);
    MemoList taken;
    CreationIndex index;
    const FolderPrescan::Listing listing = prescan.take(f.folder, f.indexFile, taken, index);
    EXPECT_EQ(listing.pageCount, 6);
    EXPECT_FALSE(listing.whole);
    // The index file was never read, and index keeps its empty folder.
    EXPECT_FALSE(listing.indexLoaded);
    EXPECT_EQ(taken[5].path, newest);
    EXPECT_TRUE(index.folder().isEmpty());
}

// Whatever another program or the index did since, the record is no longer used.
TEST_P(NewestRecordChanged, IsNotUsed)
{
    RecordedFolder f;
    if (!filetimes::keepsExactFolderTimes(f.folder))
        GTEST_SKIP() << "the temporary folder's file system keeps no exact folder times";
    ASSERT_TRUE(f.record());
    ASSERT_TRUE(f.read().has_value());
    // Each change below comes after a successful read, so the record is refused only because of
    // that change.
    GetParam().change(f);
    EXPECT_FALSE(f.read().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, NewestRecordChanged,
    testing::Values(
        RecordChange{"memo_added", [](RecordedFolder& f) { writeFile(f.folder + QStringLiteral("new.txt")); }},
        RecordChange{"memo_removed", [](RecordedFolder& f) { QFile::remove(f.folder + memoName(0)); }},
        RecordChange{"memo_renamed",
                     [](RecordedFolder& f) { QFile::rename(f.folder + memoName(0), f.folder + QStringLiteral("a.txt")); }},
        RecordChange{"newest_replaced_by_rename",
                     [](RecordedFolder& f) {
                         // The folder keeps the same names, but memoName(2) is now a different
                         // file, just written and renamed over the old one.
                         writeFile(f.folder + QStringLiteral("swap.tmp"), "new");
                         ASSERT_EQ(::rename(QFile::encodeName(f.folder + QStringLiteral("swap.tmp")).constData(),
                                            QFile::encodeName(f.folder + memoName(2)).constData()), 0);
                     }},
        RecordChange{"folder_time_set_back",
                     [](RecordedFolder& f) { setModified(f.folder, f.stamp->modifiedSeconds, f.stamp->modifiedNanoseconds); }},
        RecordChange{"index_saved_anew",
                     [](RecordedFolder& f) {
                         // Saving the index again, with a changed time, is enough to refuse the
                         // record.
                         CreationIndex index;
                         index.load(f.indexFile, f.folder);
                         index.settle(f.folder + memoName(1), 500);
                         index.save(realFileOps(), f.indexFile);
                     }},
        RecordChange{"index_removed", [](RecordedFolder& f) { QFile::remove(f.indexFile); }},
        RecordChange{"record_cut_short",
                     [](RecordedFolder& f) { QFile(f.recordFile).resize(QFileInfo(f.recordFile).size() - 5); }},
        RecordChange{"record_of_another_folder",
                     [](RecordedFolder& f) {
                         QFile file(f.recordFile);
                         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                         QByteArray bytes = file.readAll();
                         file.close();
                         // Rewrites every occurrence of the folder path in the record's bytes as a
                         // sub-folder's path, so the record names another folder.
                         bytes.replace(f.folder.toUtf8(), (f.folder + QStringLiteral("x/")).toUtf8());
                         writeFile(f.recordFile, bytes);
                     }}),
    caseName<RecordChange>);

TEST(NewestRecord, IsKeptOnlyFromAFolderStillBeforeTheListingAndSinceWithoutTies)
{
    RecordedFolder f;
    if (!filetimes::keepsExactFolderTimes(f.folder))
        GTEST_SKIP() << "the temporary folder's file system keeps no exact folder times";
    // Changed in the same second as the listing began: a change right after
    // it could leave the folder's times as they were.
    setModified(f.folder, f.listedAt);
    // This stamp shows a folder modified in the same second the listing began, which
    // recordNewestMemos must refuse.
    const auto recent = filetimes::pathStamp(f.folder);
    ASSERT_TRUE(recent.has_value());
    EXPECT_FALSE(store::recordNewestMemos(realFileOps(), f.recordFile, f.folder, *recent,
                                          f.listedAt, f.indexFile, *f.list, f.pageCount, 2));
    // Changed after the stamp was taken.
    writeFile(f.folder + QStringLiteral("late.txt"));
    EXPECT_FALSE(f.record());
    // Neither refused call wrote a record file.
    EXPECT_FALSE(QFileInfo::exists(f.recordFile));

    // Equal creation times among the newest and the one before them.
    RecordedFolder tied;
    (*tied.list)[tied.pageCount - 3].created = (*tied.list)[tied.pageCount - 2].created;
    EXPECT_FALSE(tied.record());
    EXPECT_TRUE(tied.record(1));
}
