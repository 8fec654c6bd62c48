// The change watch's decisions, the creation-time index, and the folder check
// seeing through a memo replaced by rename.
#include "platform/file_ops.h"
#include "store/change_watch.h"
#include "store/creation_index.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace changewatch;
using changewatch::MemoFolderCheck;
using filetimes::LocalFileTime;
using platform::Answer;
using platform::Prompt;
using platform::realFileOps;
using store::CreationIndex;
using store::MemoEntry;
using store::MemoList;
using store::formatDateLabel;
using store::maxMemoFiles;
using store::readMemoTimes;
using store::scanMemoFolder;
using store::settleCreationTimes;
using store::sortMemoList;

namespace {

// Folder path with a trailing slash, the form every scan, index and check below is given.
QString folderOf(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

// Truncates or creates the file and fails the test at once if it cannot be opened or fully
// written; the default body makes every memo non-empty.
void writeFile(const QString& path, const QByteArray& bytes = "memo")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Sets only the last-write time, to whole seconds: UTIME_OMIT leaves the access time as it is, and
// flags 0 follows a symlink rather than touching it.
void setModified(const QString& path, std::int64_t seconds)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// What an editor or a synchronising tool does: a new file renamed over the old.
void replaceByRename(const QString& path, const QByteArray& bytes, std::int64_t mtime)
{
    // The temporary sits beside the target, so rename stays on one file system and swaps the name
    // over to a new file in one step.
    const QString tmp = path + QStringLiteral(".swp");
    writeFile(tmp, bytes);
    setModified(tmp, mtime);
    ASSERT_EQ(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()), 0);
}

// An entry holding the times read from disk now; an unreadable file marks the test failed but
// still returns zeros.
MemoEntry seenNow(const QString& path)
{
    MemoEntry e{path, 0, 0};
    EXPECT_TRUE(readMemoTimes(path, e.created, e.updated));
    return e;
}

// Turns a table row's name into the gtest case name, so names must be unique and use only letters,
// digits and underscores.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& i)
{
    return i.param.name;
}

} // namespace

// ------------------------------------------------------------ questions

struct QuestionCase {
    // Script for resolve: the file state, the answers to hand out in order, the prompts expected
    // in order, and the resolution flags expected.
    const char* name;
    EditedFile file;
    std::vector<Answer> answers;
    std::vector<Prompt> asked;
    bool changed, discard;
};

class Questions : public testing::TestWithParam<QuestionCase> {};

// resolve asks through the callback until it settles. Asking past the script fails and returns
// Yes, so a runaway loop still ends. Asking fewer times than scripted also fails, because every
// answer must be used.
TEST_P(Questions, AskUntilSettledAndKeepWhatTheUserChose)
{
    const QuestionCase& c = GetParam();
    std::vector<Prompt> asked;
    size_t next = 0;
    const Resolution r = resolve(c.file, [&](Prompt p) {
        asked.push_back(p);
        EXPECT_LT(next, c.answers.size()) << "asked more than the script holds";
        return next < c.answers.size() ? c.answers[next++] : Answer::Yes;
    });
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(next, c.answers.size());
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(r.discard, c.discard);
}

// Short names that keep the table rows to a line or two.
constexpr Prompt deleted = Prompt::EditedFileDeleted;
constexpr Prompt overwritten = Prompt::EditedFileOverwritten;
constexpr Prompt confirm = Prompt::ConfirmOverwriteCopy;

// Yes to "overwritten" drops the edit. No leads to the confirm prompt, where Yes keeps and writes
// it and No goes back to "overwritten". In only_a_yes_ends_the_loop, five Noes alternate the two
// prompts and the sixth answer, a Yes to confirm, keeps the edit.
INSTANTIATE_TEST_SUITE_P(
    Table, Questions,
    testing::Values(
        QuestionCase{"unchanged", EditedFile::Unchanged, {}, {}, false, false},
        QuestionCase{"times_unreadable", EditedFile::TimesUnreadable, {}, {}, true, false},
        QuestionCase{"deleted_yes_saves", EditedFile::Missing, {Answer::Yes}, {deleted}, true, false},
        QuestionCase{"deleted_no_drops", EditedFile::Missing, {Answer::No}, {deleted}, true, true},
        QuestionCase{"overwritten_yes_drops", EditedFile::Overwritten, {Answer::Yes}, {overwritten},
                     true, true},
        QuestionCase{"overwritten_no_yes_writes", EditedFile::Overwritten, {Answer::No, Answer::Yes},
                     {overwritten, confirm}, true, false},
        QuestionCase{"no_no_asks_again_then_drops", EditedFile::Overwritten,
                     {Answer::No, Answer::No, Answer::Yes}, {overwritten, confirm, overwritten},
                     true, true},
        QuestionCase{"only_a_yes_ends_the_loop", EditedFile::Overwritten,
                     {Answer::No, Answer::No, Answer::No, Answer::No, Answer::No, Answer::Yes},
                     {overwritten, confirm, overwritten, confirm, overwritten, confirm}, true,
                     false}),
    caseName<QuestionCase>);

// Cancel moves through the questions like a No: from "overwritten" to confirm, then back, and it
// never settles them.
TEST(Questions, ACloseAnswerIsNotAYes)
{
    ConflictQuestions q(EditedFile::Overwritten);
    q.answer(Answer::Cancel);
    EXPECT_EQ(q.question(), Prompt::ConfirmOverwriteCopy);
    q.answer(Answer::Cancel);
    EXPECT_EQ(q.question(), Prompt::EditedFileOverwritten);
}

// ------------------------------------------------------------ the file's state

struct ClassifyCase {
    // exists and read describe the file now, with created and updated as read now; seenCreated and
    // seenUpdated are the times it was listed with.
    bool exists, read;
    LocalFileTime created, updated;
    EditedFile expected;
    // The times the file was listed with; 0/0 when they could not be read then.
    LocalFileTime seenCreated = 100, seenUpdated = 200;
};

class Classify : public testing::TestWithParam<ClassifyCase> {};

// Any difference of one tick in either time is Overwritten. A file that is gone is Missing
// whatever was seen. Unreadable times count as a change unless they were also unreadable (0/0)
// when listed.
TEST_P(Classify, ComparesBothTimesExactly)
{
    const ClassifyCase& c = GetParam();
    const MemoEntry seen{QStringLiteral("/m/a.txt"), c.seenCreated, c.seenUpdated};
    EXPECT_EQ(classifyEditedFile(c.exists, c.read, seen, c.created, c.updated), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Classify,
    testing::Values(ClassifyCase{false, false, 0, 0, EditedFile::Missing},
                    ClassifyCase{true, false, 0, 0, EditedFile::TimesUnreadable},
                    ClassifyCase{true, true, 100, 200, EditedFile::Unchanged},
                    ClassifyCase{true, true, 100, 201, EditedFile::Overwritten},
                    ClassifyCase{true, true, 99, 200, EditedFile::Overwritten},
                    // Unreadable when listed: still unreadable is no change, readable is.
                    ClassifyCase{true, false, 0, 0, EditedFile::Unchanged, 0, 0},
                    ClassifyCase{true, true, 100, 200, EditedFile::Overwritten, 0, 0},
                    ClassifyCase{false, false, 0, 0, EditedFile::Missing, 0, 0}));

// With an index that records nothing, the times read from disk are compared with the seen ones
// directly.
TEST(ExamineEditedFile, SeesOverwrittenDeletedAndUnchangedFiles)
{
    QTemporaryDir dir;
    const QString path = folderOf(dir) + QStringLiteral("a.txt");
    writeFile(path);
    // A fixed last-write time, so the next write can be made to differ by exactly one second.
    setModified(path, 1'600'000'000);
    const MemoEntry seen = seenNow(path);
    CreationIndex index;
    index.reset(folderOf(dir));
    EXPECT_EQ(examineEditedFile(seen, index), EditedFile::Unchanged);
    // The new last-write time, one second later, is enough to make the file Overwritten.
    writeFile(path, "changed");
    setModified(path, 1'600'000'001);
    EXPECT_EQ(examineEditedFile(seen, index), EditedFile::Overwritten);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(examineEditedFile(seen, index), EditedFile::Missing);
}

// Only the index tells the swapped-in file apart from a real change.
TEST(ExamineEditedFile, AReplacementWithTheSameTimesIsTheFileLastSeen)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    const QString path = folder + QStringLiteral("a.txt");
    writeFile(path);
    setModified(path, 1'600'000'000);
    CreationIndex index;
    index.reset(folder);
    MemoEntry seen = seenNow(path);
    // Records the birth time in the index, so the earliest time for this path is this one.
    seen.created = index.settle(path, seen.created);
    // A copy that keeps the last-write time (rsync -t, a restore) has a new birth time.
    replaceByRename(path, "memo", 1'600'000'000);
    // The replacement's last-write time matches, and the index supplies the recorded creation time
    // in place of its new birth time, so both times agree.
    EXPECT_EQ(examineEditedFile(seen, index), EditedFile::Unchanged);
    CreationIndex none;
    none.reset(folder);
    // With no record, the replacement's own birth time is compared, and it differs from the one
    // seen.
    EXPECT_EQ(examineEditedFile(seen, none), EditedFile::Overwritten);
}

// ------------------------------------------------------------ when a run goes ahead

struct StepCase {
    // One row: the run state, whether the run is for a save, and the first step expected.
    const char* name;
    RunState state;
    bool forSave;
    FirstStep expected;
};

class Steps : public testing::TestWithParam<StepCase> {};

// A tick defers while a question, the settings panel, a page change or an away state is on. A save
// defers only for an open question or a run under way. An unedited or blank sheet goes straight to
// the folder check.
TEST_P(Steps, ATickWaitsForAnythingOnScreenASaveOnlyForQuestions)
{
    EXPECT_EQ(firstStep(GetParam().state, GetParam().forSave), GetParam().expected);
}

// edited() sets only editedModified; with() copies a state and sets one more flag through a
// pointer to member, so each row stays independent.
RunState edited() { RunState s; s.editedModified = true; return s; }
RunState with(RunState s, bool RunState::*flag) { s.*flag = true; return s; }

INSTANTIATE_TEST_SUITE_P(
    Table, Steps,
    testing::Values(
        StepCase{"clean_sheet", RunState{}, false, FirstStep::CheckFolder},
        StepCase{"edited_sheet", edited(), false, FirstStep::ExamineEditedFile},
        StepCase{"blank_sheet_never_asks", with(edited(), &RunState::atBlank), false,
                 FirstStep::CheckFolder},
        StepCase{"question_open", with(edited(), &RunState::questionOpen), false, FirstStep::Defer},
        StepCase{"question_open_save", with(edited(), &RunState::questionOpen), true,
                 FirstStep::Defer},
        StepCase{"run_under_way", with(edited(), &RunState::running), true, FirstStep::Defer},
        StepCase{"panel_open", with(edited(), &RunState::settingsOpen), false, FirstStep::Defer},
        StepCase{"panel_open_save", with(edited(), &RunState::settingsOpen), true,
                 FirstStep::ExamineEditedFile},
        StepCase{"page_change", with(edited(), &RunState::pageChanging), false, FirstStep::Defer},
        StepCase{"page_change_save", with(edited(), &RunState::pageChanging), true,
                 FirstStep::ExamineEditedFile},
        StepCase{"away", with(RunState{}, &RunState::away), false, FirstStep::Defer},
        StepCase{"away_save", with(edited(), &RunState::away), true, FirstStep::ExamineEditedFile}),
    caseName<StepCase>);

using Outcome = MemoFolderCheck::Outcome;

// Inputs are the edited file's resolution and the folder check's outcome; the rest are the plan
// flags expected.
struct PlanCase {
    Resolution edited;
    Outcome folder;
    bool reload, capacity, discard;
};

class Plans : public testing::TestWithParam<PlanCase> {};

// Every row expects a reload when either the edit or the folder changed. discardEdited follows the
// resolution, and deferred is never set by planRun.
TEST_P(Plans, ReloadWhenEitherChanged)
{
    const PlanCase& c = GetParam();
    const Plan p = planRun(c.edited, c.folder);
    EXPECT_EQ(p.reload, c.reload);
    EXPECT_EQ(p.capacityMessage, c.capacity);
    EXPECT_EQ(p.discardEdited, c.discard);
    EXPECT_EQ(p.editedChanged, c.edited.changed);
    EXPECT_FALSE(p.deferred);
}

// Only an over-capacity folder with an unchanged edit raises the capacity message here.
INSTANTIATE_TEST_SUITE_P(Table, Plans,
                         testing::Values(PlanCase{{false, false}, Outcome::Unchanged, false, false, false},
                                         PlanCase{{false, false}, Outcome::Changed, true, false, false},
                                         PlanCase{{false, false}, Outcome::ChangedOverCapacity, true, true, false},
                                         PlanCase{{true, false}, Outcome::Unchanged, true, false, false},
                                         PlanCase{{true, true}, Outcome::Unchanged, true, false, true},
                                         PlanCase{{true, true}, Outcome::Changed, true, false, true}));

// ------------------------------------------------------------ the place after a rescan

struct PlaceCase {
    // found is the entry index located again, or 0. slot is the current sheet relative to
    // position: −1 upper, 0 centre, 1 lower. position and slotAfter are the results expected.
    const char* name;
    int found;
    bool atBlank;
    int oldEntry, slot, pageCount;
    int position, slotAfter;
};

class Places : public testing::TestWithParam<PlaceCase> {};

// The sum checked last is the entry shown. It is the found entry if there is one, otherwise the
// blank sheet (pageCount), otherwise the old entry clamped to 1..pageCount. In found_upper_sheet,
// position 8 with slot −1 shows entry 7.
TEST_P(Places, FindTheMemoAgainAndCorrectInOrder)
{
    const PlaceCase& c = GetParam();
    const Place p = placeAfterRescan(c.found, c.atBlank, c.oldEntry, c.slot, c.pageCount);
    EXPECT_EQ(p.position, c.position);
    EXPECT_EQ(p.currentSlot, c.slotAfter);
    // gone_past_end: old entry 9 clamps to 4, the blank sheet of a 4-page stack.
    EXPECT_EQ(p.position + p.currentSlot, c.found > 0 ? c.found
                                          : c.atBlank ? c.pageCount
                                                      : std::clamp(c.oldEntry, 1, c.pageCount));
}

// The numbered notes mark the corrections: a position of 0 or one past pageCount is pulled back
// in, with the slot adjusted so the sum still names the same entry.
INSTANTIATE_TEST_SUITE_P(
    Table, Places,
    testing::Values(
        PlaceCase{"found_elsewhere", 7, false, 4, 0, 10, 7, 0},
        PlaceCase{"found_upper_sheet", 7, false, 4, -1, 10, 8, -1},
        PlaceCase{"gone_same_number", 0, false, 4, 0, 10, 4, 0},
        PlaceCase{"blank_stays_current", 0, true, 5, 0, 7, 7, 0},
        PlaceCase{"blank_on_lower_sheet", 0, true, 5, 1, 7, 6, 1},
        // 1: the entry number fell below the stack.
        PlaceCase{"gone_below_first", 0, false, 0, 0, 3, 1, 0},
        // 2: the entry number is past the new end: the blank sheet.
        PlaceCase{"gone_past_end", 0, false, 9, 0, 4, 4, 0},
        PlaceCase{"gone_past_end_lower_sheet", 0, false, 9, 1, 4, 3, 1},
        // 3: position 0 with the lower sheet current becomes position 1, centre.
        PlaceCase{"first_memo_on_lower_sheet", 1, false, 1, 1, 5, 1, 0},
        // 4: past the end with the upper sheet current moves the focus down.
        PlaceCase{"blank_on_upper_sheet", 0, true, 4, -1, 4, 4, 0},
        PlaceCase{"only_blank_upper_sheet", 0, true, 2, -1, 1, 1, 0},
        PlaceCase{"only_blank_lower_sheet", 0, true, 2, 1, 1, 1, 0}),
    caseName<PlaceCase>);

// Entries start at index 1 and the count is one past the last one searched, so a count of 4 looks
// at 1 to 3. Matching is exact and case-sensitive, and 0 means not found.
TEST(FindEntry, ExactPathWithinTheListedEntries)
{
    MemoList list;
    list[1].path = QStringLiteral("/m/a.txt");
    list[2].path = QStringLiteral("/m/b.txt");
    list[3].path = QStringLiteral("/m/a.TXT");
    // "/m/a.txt" at index 1 differs only in case, so only index 3 matches.
    EXPECT_EQ(findEntry(list, 4, QStringLiteral("/m/a.TXT")), 3);
    EXPECT_EQ(findEntry(list, 3, QStringLiteral("/m/a.TXT")), 0);   // past the listed ones
    // An empty path matches nothing.
    EXPECT_EQ(findEntry(list, 4, QString()), 0);
}

// ------------------------------------------------------------ creation index

TEST(CreationIndex, KeepsTheEarliestTimeSeenForAName)
{
    // settle records and returns the earlier of the recorded and given times. earliest does the
    // same without recording, and returns the given value when the name is unknown.
    CreationIndex index;
    index.reset(QStringLiteral("/m/"));
    const QString a = QStringLiteral("/m/a.txt");
    EXPECT_EQ(index.settle(a, 500), 500u);
    EXPECT_EQ(index.settle(a, 900), 500u);
    EXPECT_EQ(index.earliest(a, 900), 500u);
    // A time earlier than the record replaces it.
    EXPECT_EQ(index.settle(a, 300), 300u);
    EXPECT_EQ(index.earliest(QStringLiteral("/m/b.txt"), 42), 42u);
    EXPECT_FALSE(index.contains(QStringLiteral("/m/b.txt")));
}

// Save writes the index and clears changed, and leaves no ".new" file behind. Load keeps only
// records of the folder it is asked for.
TEST(CreationIndex, SurvivesARestartForItsOwnFolderOnly)
{
    QTemporaryDir data;
    const QString file = folderOf(data) + QStringLiteral("created.idx");
    CreationIndex index;
    index.reset(QStringLiteral("/memos/"));
    index.settle(QStringLiteral("/memos/a.txt"), 123456789012345678u);
    index.settle(QStringLiteral("/memos/日本語 名前.txt"), 7);
    // A name holding a line break is not among the records read back: only two of the three names
    // return.
    index.settle(QStringLiteral("/memos/line\nbreak.txt"), 8);
    ASSERT_TRUE(index.changed());
    ASSERT_TRUE(index.save(realFileOps(), file));
    EXPECT_FALSE(index.changed());
    // The ".new" file must be gone after a successful save.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".new")));

    CreationIndex again;
    again.load(file, QStringLiteral("/memos/"));
    EXPECT_EQ(again.size(), 2);
    EXPECT_EQ(again.earliest(QStringLiteral("/memos/a.txt"), ~0ull), 123456789012345678u);
    EXPECT_EQ(again.earliest(QStringLiteral("/memos/日本語 名前.txt"), ~0ull), 7u);
    EXPECT_FALSE(again.changed());

    CreationIndex other;
    // Loading for another folder gives an empty index that takes that folder.
    other.load(file, QStringLiteral("/elsewhere/"));
    EXPECT_EQ(other.size(), 0);
    EXPECT_EQ(other.folder(), QStringLiteral("/elsewhere/"));

    // One never loaded nor given a folder never writes over the kept one.
    CreationIndex unread;
    // This index has a record but no folder, so save refuses and returns false, and the file keeps
    // its two records.
    unread.settle(QStringLiteral("/memos/b.txt"), 9);
    EXPECT_FALSE(unread.save(realFileOps(), file));
    again.load(file, QStringLiteral("/memos/"));
    EXPECT_EQ(again.size(), 2);
}

// An index file edited or cut short by hand: what can be read of it is kept.
TEST(CreationIndex, ADamagedIndexKeepsItsReadableLines)
{
    // The file holds a header line, the folder line, then one "time<TAB>name" line per record.
    QTemporaryDir data;
    const QString file = folderOf(data) + QStringLiteral("created.idx");
    writeFile(file, "pirupomemo creation times 1\n/m/\n"
                    "5\ta.txt\n"
                    "\n"
                    "no tab here\n"
                    "\tnameless.txt\n"
                    "12x\tbad-time.txt\n"
                    "99999999999999999999\ttoo-big.txt\n"
                    "-3\tnegative.txt\n"
                    "6\tsub/nested.txt\n"
                    "7\tbroken-\xff.txt\n"
                    "9\ta.txt\n"
                    "8\tlast line.txt");
    CreationIndex index;
    index.load(file, QStringLiteral("/m/"));
    // Three lines survive: a.txt, the non-UTF-8 name and the unterminated last line. Dropped are
    // the blank line, the line without a tab, the empty name, a time with a letter, a time too
    // large for the type, a negative time and a name with a slash.
    EXPECT_EQ(index.size(), 3);
    // a.txt appears twice; the second line's 9 replaces 5, rather than the smaller time winning as
    // settle would.
    EXPECT_EQ(index.earliest(QStringLiteral("/m/a.txt"), ~0ull), 9u); // the later line stands
    EXPECT_EQ(index.earliest(QStringLiteral("/m/last line.txt"), ~0ull), 8u);
    // A name that is not UTF-8 is found by the name the folder listing gives it.
    EXPECT_EQ(index.earliest(QStringLiteral("/m/") + QString::fromUtf8("broken-\xff.txt"), ~0ull), 7u);
    for (const char* gone : {"nameless.txt", "bad-time.txt", "too-big.txt", "negative.txt", "sub/nested.txt"})
        EXPECT_FALSE(index.contains(QStringLiteral("/m/") + QString::fromUtf8(gone))) << gone;
}

// Names not in a listing are dropped only when the listing is marked complete; a failed read must
// not empty the index.
TEST(CreationIndex, DropsNamesThatAreGoneOnlyAfterARealListing)
{
    CreationIndex index;
    index.reset(QStringLiteral("/m/"));
    index.settle(QStringLiteral("/m/gone.txt"), 1);
    index.settle(QStringLiteral("/m/kept.txt"), 2);
    MemoList list;
    list[1] = MemoEntry{QStringLiteral("/m/kept.txt"), 50, 60, 50};
    list[2] = MemoEntry{QStringLiteral("/m/new.txt"), 70, 80, 70};

    MemoList unlisted = list;
    // false marks the listing incomplete, so the unlisted gone.txt stays.
    settleCreationTimes(index, unlisted, 3, false);   // the folder could not be read
    EXPECT_TRUE(index.contains(QStringLiteral("/m/gone.txt")));

    // The complete listing drops gone.txt. It replaces kept.txt's created with the recorded 2 and
    // records new.txt.
    settleCreationTimes(index, list, 3, true);
    EXPECT_FALSE(index.contains(QStringLiteral("/m/gone.txt")));
    EXPECT_EQ(list[1].created, 2u);    // the earlier, first-seen time
    EXPECT_EQ(list[2].created, 70u);   // a new name: its own birth time, recorded
    EXPECT_TRUE(index.contains(QStringLiteral("/m/new.txt")));
    // The last-write time is left as listed.
    EXPECT_EQ(list[1].updated, 60u);
}

// Thousands of names, as a memo folder holds: every one found again after the
// table grows, after a restart, and after the gone ones are dropped; files
// outside the folder are kept by their full paths, in memory only.
TEST(CreationIndex, KeepsThousandsOfNamesThroughGrowthRestartAndDrops)
{
    // name(i) mixes every seventh name as a Japanese one with 14-digit names. name(1) is
    // "20160000000001.TXT", too short to be read as a time. Each name is new, so settle returns
    // its own time.
    QTemporaryDir data;
    const QString file = folderOf(data) + QStringLiteral("created.idx");
    const QString folder = QStringLiteral("/memos/");
    const auto name = [](int i) {
        return i % 7 == 0 ? QStringLiteral("メモ%1.txt").arg(i) : QStringLiteral("2016%1.TXT").arg(i, 10, 10, QLatin1Char('0'));
    };
    const QString outside = QStringLiteral("/elsewhere/a.txt");
    const QString nested = folder + QStringLiteral("sub/b.txt");
    CreationIndex index;
    index.reset(folder);
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(index.settle(folder + name(i), 1000 + i), 1000u + i);
    index.settle(outside, 5);
    index.settle(nested, 6);
    // The 3000 folder names plus the outside and nested paths.
    EXPECT_EQ(index.size(), 3002);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(index.earliest(folder + name(i), ~0ull), 1000u + i) << i;
    ASSERT_TRUE(index.save(realFileOps(), file));

    CreationIndex again;
    again.load(file, folder);
    // Only the 3000 direct names of the folder are written; the outside and nested paths stay in
    // memory.
    EXPECT_EQ(again.size(), 3000);
    EXPECT_FALSE(again.contains(outside));
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(again.earliest(folder + name(i), ~0ull), 1000u + i) << i;

    QSet<QString> listed{outside, nested};
    for (int i = 0; i < 3000; i += 3)
        listed.insert(folder + name(i));
    // Keeps every third name, i = 0, 3, …, 2997, which is 1000 names, plus the two listed extras,
    // giving 1002.
    index.keepOnly(listed);
    EXPECT_EQ(index.size(), 1002);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(index.contains(folder + name(i)), i % 3 == 0) << i;
    EXPECT_EQ(index.earliest(outside, ~0ull), 5u);
    EXPECT_EQ(index.earliest(nested, ~0ull), 6u);
    // name(1) was dropped, so its record is gone and 9 is taken as new.
    EXPECT_EQ(index.settle(folder + name(1), 9), 9u); // dropped, so new again
}

// The "missing" folder does not exist, so the write fails. changed stays set, so a later save
// still has the record to write.
TEST(CreationIndex, AFailedWriteLeavesTheOldIndexAndStaysChanged)
{
    QTemporaryDir data;
    const QString file = folderOf(data) + QStringLiteral("missing/created.idx");
    CreationIndex index;
    index.reset(QStringLiteral("/m/"));
    index.settle(QStringLiteral("/m/a.txt"), 1);
    EXPECT_FALSE(index.save(realFileOps(), file));
    EXPECT_TRUE(index.changed());
}

// A memo first seen long after the time its name holds was copied there: its
// name's time is its creation time. Times are local ticks since 1601.
LocalFileTime at(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    // Builds a LocalFileTime from calendar fields, milliseconds included, through
    // filetimes::fromCalendar.
    return filetimes::fromCalendar({y, mo, d, h, mi, s, ms});
}

// file is the memo's name and birth its birth time; expected is the creation time settleListed
// must give.
struct FirstSeenCase {
    const char* name;
    const char* file;
    LocalFileTime birth;
    LocalFileTime expected;
};
class FirstSeen : public testing::TestWithParam<FirstSeenCase> {};

// The 15 digits read as year, month, day, hour, minute, second and tenths, so "…0905404" is
// 09:05:40.400. The name's time is taken only when it is more than a minute before birth.
// 08:58:58.9 against 09:00 is 61.1 s and is taken; 08:59:00.0 is exactly 60 s and is not. A bad
// month or 14 digits also keep the birth time.
TEST_P(FirstSeen, TakesTheNamesTimeOnlyForACopiedMemo)
{
    CreationIndex index;
    index.reset(QStringLiteral("/m/"));
    const QString path = QStringLiteral("/m/") + QString::fromUtf8(GetParam().file);
    EXPECT_EQ(index.settleListed(path, GetParam().birth), GetParam().expected);
    // Recorded now: a later birth is weighed against the record.
    EXPECT_EQ(index.settleListed(path, GetParam().birth + 1), GetParam().expected);
    EXPECT_EQ(index.earliest(path, GetParam().birth), GetParam().expected);
}

// The program's own new memo is named by its clock, which may be anything
// (a clock set back, a test's fixed clock): its birth time stands.
TEST_P(FirstSeen, AMemoTheProgramMadeKeepsItsBirthTime)
{
    // settle records the birth time without looking at the name, so the later settleListed finds
    // the record and keeps it.
    CreationIndex index;
    index.reset(QStringLiteral("/m/"));
    const QString path = QStringLiteral("/m/") + QString::fromUtf8(GetParam().file);
    EXPECT_EQ(index.settle(path, GetParam().birth), GetParam().birth);
    EXPECT_EQ(index.settleListed(path, GetParam().birth), GetParam().birth);
}

// Birth time of every copied memo in the tables below.
const LocalFileTime copyDay = at(2024, 5, 20, 9, 0, 0);
INSTANTIATE_TEST_SUITE_P(
    Table, FirstSeen,
    testing::Values(
        FirstSeenCase{"restored", "201906120905404.TXT", copyDay, at(2019, 6, 12, 9, 5, 40, 400)},
        FirstSeenCase{"lowerCase", "201906120905400.txt", copyDay, at(2019, 6, 12, 9, 5, 40)},
        FirstSeenCase{"justOverAMinute", "202405200858589.TXT", copyDay, at(2024, 5, 20, 8, 58, 58, 900)},
        FirstSeenCase{"exactlyAMinute", "202405200859000.TXT", copyDay, copyDay},
        FirstSeenCase{"newMemo", "202405200859590.TXT", copyDay, copyDay},
        FirstSeenCase{"nameAfterBirth", "202501010000000.TXT", copyDay, copyDay},
        FirstSeenCase{"otherName", "shopping.txt", copyDay, copyDay},
        FirstSeenCase{"impossibleDate", "201913320905400.TXT", copyDay, copyDay},
        FirstSeenCase{"fourteenDigits", "20190612090540.TXT", copyDay, copyDay}),
    [](const testing::TestParamInfo<FirstSeenCase>& p) { return std::string(p.param.name); });

// The index already records the copy day for a name carrying an older time. A record wins over the
// name, and the later birth, copyDay + 5, changes nothing.
TEST(CreationIndex, ARecordedMemoKeepsItsRecordedTimeWhateverItsName)
{
    // The index of a folder seen before names counted: the copy day is recorded.
    QTemporaryDir data;
    const QString file = folderOf(data) + QStringLiteral("created.idx");
    writeFile(file, "pirupomemo creation times 1\n/m/\n" + QByteArray::number(copyDay) +
                        "\t201906120905400.TXT\n");
    CreationIndex index;
    index.load(file, QStringLiteral("/m/"));
    ASSERT_EQ(index.size(), 1);
    const QString path = QStringLiteral("/m/201906120905400.TXT");
    EXPECT_EQ(index.settleListed(path, copyDay + 5), copyDay);
    EXPECT_EQ(index.earliest(path, copyDay + 5), copyDay);
}

// A folder copied in reverse order: every birth time is the copy's, the newest
// memo copied first. Listed through the index, the memos are ordered and dated
// by the times their names hold.
TEST(CreationIndex, ARestoredFolderKeepsItsOrderAndDates)
{
    // Copy times rise by 10'000 per entry while the names' times fall, so the newest memo has the
    // earliest copy.
    CreationIndex index;
    index.reset(QStringLiteral("/m/"));
    MemoList list;
    const char* const names[] = {"202103040506070.TXT", "202001020304050.TXT", "201901010000000.TXT"};
    for (int i = 1; i <= 3; ++i) {
        const LocalFileTime copied = copyDay + static_cast<LocalFileTime>(i) * 10'000;
        list[i] = MemoEntry{QStringLiteral("/m/") + QLatin1String(names[i - 1]), copied, copied, copied};
    }
    // Each name's time is more than a minute older than its copy, so created becomes the name's
    // time for all three.
    settleCreationTimes(index, list, 4, true);
    // Ordered by those created times, oldest first, reversing the copy order.
    sortMemoList(list, 4, 1);
    EXPECT_EQ(list[1].path, QStringLiteral("/m/201901010000000.TXT"));
    EXPECT_EQ(list[2].path, QStringLiteral("/m/202001020304050.TXT"));
    EXPECT_EQ(list[3].path, QStringLiteral("/m/202103040506070.TXT"));
    // The date label opens with the created time from the name. Its update part still shows the
    // copy day, taken from the last-write time.
    EXPECT_EQ(formatDateLabel(list[2]).left(15), QStringLiteral("2020/1/2 3:04  "));
    EXPECT_TRUE(formatDateLabel(list[2]).contains(QStringLiteral("Update:2024/5/20 9:00")));
}

// ------------------------------------------------------------ the folder check through the index

TEST(FolderCheckWithIndex, AMemoReplacedByRenameWithItsTimesIsNoChange)
{
    // Two memos with one fixed last-write time, listed and recorded in the index before any check.
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    for (const char* n : {"a.txt", "b.txt"}) {
        writeFile(folder + QLatin1String(n));
        setModified(folder + QLatin1String(n), 1'600'000'000);
    }
    ChangeWatch watch;
    watch.creationIndex().reset(folder);
    MemoList list;
    const int pageCount = scanMemoFolder(folder, list);
    settleCreationTimes(watch.creationIndex(), list, pageCount, true);
    // The first check has no earlier count to compare with, so it reports Changed.
    ASSERT_EQ(watch.folderCheck().check(folder, list, pageCount, &watch.creationIndex()),
              Outcome::Changed);   // the first look reports the count

    replaceByRename(folder + QStringLiteral("a.txt"), "memo", 1'600'000'000);
    // a.txt now has a new birth time, but through the index its recorded creation time and
    // unchanged last-write time match the listing.
    EXPECT_EQ(watch.folderCheck().check(folder, list, pageCount, &watch.creationIndex()),
              Outcome::Unchanged);
    // Without the index, the new birth time shows and counts as a change.
    EXPECT_EQ(watch.folderCheck().check(folder, list, pageCount), Outcome::Changed);

    // Rescanned, the replaced memo keeps its first creation time.
    const LocalFileTime first = list[1].path.endsWith(QStringLiteral("a.txt")) ? list[1].created
                                                                               : list[2].created;
    MemoList fresh;
    // A complete listing settles the rescanned entries. findEntry with 3 searches indices 1 and 2.
    settleCreationTimes(watch.creationIndex(), fresh, scanMemoFolder(folder, fresh), true);
    const int a = findEntry(fresh, 3, folder + QStringLiteral("a.txt"));
    ASSERT_GT(a, 0);
    EXPECT_EQ(fresh[a].created, first);
    // birth keeps the replacement's own time while created keeps the recorded one.
    EXPECT_NE(fresh[a].birth, first);
    EXPECT_EQ(watch.folderCheck().check(folder, fresh, 3, &watch.creationIndex()),
              Outcome::Unchanged);
    // Replaced again, now with a new last-write time: a change.
    replaceByRename(folder + QStringLiteral("a.txt"), "memo", 1'600'000'009);
    // The last-write time moved by 9 seconds, which the index cannot cover.
    EXPECT_EQ(watch.folderCheck().check(folder, fresh, 3, &watch.creationIndex()),
              Outcome::Changed);
}

// ------------------------------------------------------------ one run

TEST(ChangeWatchRun, AsksAboutTheEditedFileBeforeLookingAtTheFolder)
{
    // look examines the edited file first, asking if needed, and only then checks the folder.
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    const QString path = folder + QStringLiteral("a.txt");
    writeFile(path);
    setModified(path, 1'600'000'000);
    ChangeWatch watch;
    watch.creationIndex().reset(folder);
    MemoList list;
    const int pageCount = scanMemoFolder(folder, list);
    const Ask never = [](Prompt p) {
        ADD_FAILURE() << "asked " << static_cast<int>(p);
        return Answer::Yes;
    };
    RunState state;
    state.editedModified = true;
    // The file is unchanged, but the first folder look reports Changed, so the run reloads. The
    // next look finds nothing new.
    ASSERT_TRUE(watch.look(state, false, list[1], folder, list, pageCount, never).reload);
    EXPECT_FALSE(watch.look(state, false, list[1], folder, list, pageCount, never).reload);

    setModified(path, 1'600'000'005);
    state.questionOpen = true;
    // An open question defers the run before anything is asked.
    EXPECT_TRUE(watch.look(state, false, list[1], folder, list, pageCount, never).deferred);
    state.questionOpen = false;
    std::vector<Prompt> asked;
    const Plan plan = watch.look(state, false, list[1], folder, list, pageCount, [&](Prompt p) {
        asked.push_back(p);
        // The folder is looked at after the answer: a file added meanwhile is seen.
        writeFile(folder + QStringLiteral("b.txt"));
        return Answer::Yes;
    });
    EXPECT_EQ(asked, std::vector<Prompt>{Prompt::EditedFileOverwritten});
    EXPECT_TRUE(plan.reload);
    EXPECT_TRUE(plan.discardEdited);
    // b.txt was written inside the answer callback and is counted, which proves the folder was
    // read after the question.
    EXPECT_EQ(watch.folderCheck().lastSeenFileCount(), 2);
}

// The folder holds one more memo than the limit.
TEST(ChangeWatchRun, TheCapacityMessageComesOnceWhenTheFolderReachesTheLimit)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    // Empty files, one above the limit. The listing stops at maxMemoFiles, and pageCount adds one
    // for the blank sheet.
    for (int i = 0; i < maxMemoFiles + 1; ++i)
        writeFile(folder + QStringLiteral("%1.txt").arg(i), QByteArray());
    ChangeWatch watch;
    MemoList list;
    const int pageCount = scanMemoFolder(folder, list);
    ASSERT_EQ(pageCount, maxMemoFiles + 1);
    int messages = 0;
    const Ask count = [&](Prompt p) {
        EXPECT_EQ(p, Prompt::FolderCapacity);
        ++messages;
        return Answer::Ok;
    };
    const RunState clean;
    // list[pageCount] is the blank sheet's entry. The first look sees the over-capacity folder,
    // reloads and shows the message once.
    EXPECT_TRUE(watch.look(clean, false, list[pageCount], folder, list, pageCount, count).reload);
    EXPECT_EQ(messages, 1);
    // The folder has not changed since, so no second message comes.
    watch.look(clean, false, list[pageCount], folder, list, pageCount, count);
    EXPECT_EQ(messages, 1);
}

// ownFileAdded and listed tell the check about memos the program made or listed, so they are not
// reported as outside changes.
TEST(FolderCheckOwnFiles, AMemoTheProgramMadeOrListedIsNoChange)
{
    QTemporaryDir dir;
    const QString folder = folderOf(dir);
    writeFile(folder + QStringLiteral("a.txt"));
    MemoFolderCheck check;
    MemoList list;
    // With no count seen yet, this note has nothing to adjust: the count stays 0.
    check.ownFileAdded();   // before the first check: the first check still reports
    EXPECT_EQ(check.lastSeenFileCount(), 0);
    int pageCount = scanMemoFolder(folder, list);
    ASSERT_EQ(check.check(folder, list, pageCount), Outcome::Changed);

    writeFile(folder + QStringLiteral("b.txt"));   // a new memo of the program's, listed at once
    pageCount = scanMemoFolder(folder, list);
    check.ownFileAdded();
    // The one file added is the program's own, so the count matches.
    EXPECT_EQ(check.check(folder, list, pageCount), Outcome::Unchanged);

    writeFile(folder + QStringLiteral("c.txt"));   // written again during a run, then listed
    pageCount = scanMemoFolder(folder, list);
    // pageCount − 1 is the three memos listed, without the blank sheet, which brings the count up
    // to date.
    check.listed(pageCount - 1);
    EXPECT_EQ(check.check(folder, list, pageCount), Outcome::Unchanged);
    // A listing of maxMemoFiles leaves the count of 3 already seen.
    check.listed(maxMemoFiles);
    EXPECT_EQ(check.lastSeenFileCount(), 3);
}
