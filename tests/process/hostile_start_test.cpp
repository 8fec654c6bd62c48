// The real program started against broken or hostile surroundings: it must
// neither hang nor end without a word, and a request to end it during
// start-up must end it.
#include "app/info_record.h"
#include "platform/prompter.h"
#include "platform/user_identity.h"
#include "process/program.h"
#include "store/memo_file.h"
#include "support/faulty_file_ops.h"
#include "support/left_journal.h"
#include "support/temp_home.h"
#include "support/unremovable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>
#include <ostream>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

using app::InfoRecord;
using app::WindowRect;
using platform::Prompt;
using platform::currentUserTag;

namespace {

// Builds the log prefix the program writes when it shows a prompt, using the prompt's numeric
// value; a prompt whose value is 3 gives "message box 3:".
QString messageLine(Prompt id)
{
    return QStringLiteral("message box %1:").arg(static_cast<int>(id));
}

// Makes a named pipe at `path`, creating its folder first. Whatever file stands there is removed
// so that mkfifo cannot fail on an existing name. A failed ASSERT here only leaves this function,
// so callers must check HasFatalFailure.
void makeFifo(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// Fixture for every test in this file. The constructor makes sure a QCoreApplication exists before
// any QProcess is made. The destructor body runs before `home` is destroyed, so the unremovable
// flags are cleared while the temporary home can still delete those paths.
class HostileStart : public testing::Test {
public:
    HostileStart() { coreApp(); }
    ~HostileStart() override
    {
        for (const QString& path : immutable_)
            setUnremovable(path, false);
    }

    TempHome home;
    // Paths made unremovable by keepImmutable; each one is cleared again in the destructor.
    QStringList immutable_;

    InfoRecord defaults() const { return InfoRecord::defaults(home.memoFolder()); }
    // Creates the default memo folder as well, so a record pointing there finds it present.
    void writeSettings(const InfoRecord& record)
    {
        QDir().mkpath(home.memoFolder());
        writeFile(home.settingsFile(), record.toByteArray());
    }
    // Lock name inside the runtime folder: prefix, user tag and ".lock". The flood test uses the
    // same name without ".lock" as the hand-over socket.
    QString lockPath() const
    {
        return home.runtime() + QStringLiteral("/_FM_zomemo-") + currentUserTag() +
               QStringLiteral(".lock");
    }
    // Starts from an empty record and overlays the bytes read from the settings file, so fields
    // the file lacks keep their empty values.
    InfoRecord savedSettings() const
    {
        InfoRecord saved;
        saved.overlay(readFile(home.settingsFile()));
        return saved;
    }
    void keepImmutable(const QString& path)
    {
        // The path is recorded only after the flag was set, so the destructor never clears a flag
        // this test did not set.
        ASSERT_TRUE(setUnremovable(path, true)) << "cannot make it unremovable here: " << path.toStdString();
        immutable_ << path;
    }
};

// ---------------------------------------------------------------------------
// A request to end the program while start-up waits for an answer.

class EndDuringStartUp : public HostileStart, public testing::WithParamInterface<int> {};

// The memo folder points to a path that does not exist, so start-up stops at the MemoFolderMissing
// prompt. The signal is sent while that prompt waits for an answer.
TEST_P(EndDuringStartUp, EndsTheProgramAfterStartUpSavedItsSettings)
{
    InfoRecord record = defaults();
    ASSERT_TRUE(record.setMemoFolder(QStringLiteral("/nonexistent/")));
    writeSettings(record);

    Program program(home);
    ASSERT_TRUE(program.waitFor(messageLine(Prompt::MemoFolderMissing))) << program.log().toStdString();
    program.signal(GetParam());
    program.signal(GetParam());
    // finish returns false when the process is still running after 20000 ms.
    ASSERT_TRUE(program.finish()) << "still running after the request to end:\n"
                                  << program.log().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Start-up went back to the default folder; the end saved that like a close.
    EXPECT_EQ(savedSettings().memoFolder(), home.memoFolder());
}

// The name generator labels SIGTERM and SIGHUP; any other value is named "Interrupt".
INSTANTIATE_TEST_SUITE_P(Signals, EndDuringStartUp, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& p) {
                             return p.param == SIGTERM  ? std::string("Term")
                                    : p.param == SIGHUP ? std::string("Hangup")
                                                           : std::string("Interrupt");
                         });

// ---------------------------------------------------------------------------
// Broken input, one case a row: the program either comes up, or shows a
// message; it never hangs and never ends silently.

enum class Outcome { Runs, Reports };

// One row of hostile surroundings. `prepare` builds them before start-up and may skip or fail
// fatally. Rows with Runs carry a message the test never reads.
struct BadInput {
    const char* name;
    void (*prepare)(HostileStart&);
    Outcome outcome;
    Prompt message;   // for Reports
    int exitCode;     // after SIGTERM
};

// Lets gtest print a row by its name instead of dumping its raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

// Takes the record by value, so the caller's record stays unchanged.
InfoRecord withWindow(InfoRecord r, int top, int left, int height, int width)
{
    r.setWindowRect(WindowRect{top, left, height, width});
    return r;
}

// A journal for `memo` left by a save that died after the journal was written.
void leaveJournalFor(HostileStart& t, const QString& memo)
{
    TempHome& home = t.home;
    writeFile(memo, "old text");
    leaveJournal(home.dataFolder(), memo, "new text");
    // Exactly one journal must exist, or the row would test something other than a single left
    // journal.
    ASSERT_EQ(QDir(home.dataFolder()).entryList({"*.journal"}, QDir::Files).size(), 1);
}

const BadInput badInputs[] = {
    {"SettingsFileIsAPipe",
     [](HostileStart& t) { makeFifo(t.home.settingsFile()); }, Outcome::Reports,
     Prompt::AppError, 1},
    {"SettingsFileIsAFolder",
     [](HostileStart& t) { QDir().mkpath(t.home.settingsFile()); }, Outcome::Reports,
     Prompt::AppError, 1},
    {"SettingsFileIsEmpty",
     [](HostileStart& t) { writeFile(t.home.settingsFile(), {}); }, Outcome::Reports,
     Prompt::MemoFolderMissing, 0},
    {"SettingsFileIsTruncated",
     [](HostileStart& t) {
         // Keeps only the first 320 bytes of a full default record.
         writeFile(t.home.settingsFile(), t.defaults().toByteArray().left(320));
     },
     Outcome::Runs, Prompt::AppError, 0},
    {"SettingsFileHoldsAHugeWindow",
     [](HostileStart& t) { t.writeSettings(withWindow(t.defaults(), 0, 0, 100000, 100000)); },
     Outcome::Runs, Prompt::AppError, 0},
    {"SettingsFileHoldsExtremeWindowNumbers",
     [](HostileStart& t) {
         // Each window field is set to an int extreme, both the smallest and the largest.
         t.writeSettings(withWindow(t.defaults(), INT_MIN, INT_MAX, INT_MAX, INT_MIN));
     },
     Outcome::Runs, Prompt::AppError, 0},
    {"DataFolderIsAFile",
     [](HostileStart& t) {
         // dataFolder ends in a separator. chopped(1) drops it, so a plain file takes the folder's
         // own name.
         const QString folder = t.home.dataFolder().chopped(1);
         QDir(folder).removeRecursively();
         writeFile(folder, "not a folder");
     },
     Outcome::Reports, Prompt::AppError, 1},
    {"MemoFolderVanished",
     [](HostileStart& t) {
         InfoRecord r = t.defaults();
         // The folder under "unplugged" is never created.
         ASSERT_TRUE(r.setMemoFolder(t.home.root() + "/unplugged/memos/"));
         t.writeSettings(r);
     },
     Outcome::Reports, Prompt::MemoFolderMissing, 0},
    // Nothing is written into the pipe: the journal's text becomes a memo of
    // its own, and the user is told where.
    {"JournalNamesAMemoNowAPipe",
     [](HostileStart& t) {
         const QString memo = t.home.memoFolder() + "202601010000000.TXT";
         leaveJournalFor(t, memo);
         // Replaces the memo with a pipe after the journal naming it was left, since makeFifo
         // removes the file first.
         makeFifo(memo);
     },
     Outcome::Reports, Prompt::KeptTextsBack, 0},
    {"JournalIsAPipe",
     [](HostileStart& t) { makeFifo(t.home.dataFolder() + "memo-0123456789abcdef.journal"); },
     Outcome::Runs, Prompt::AppError, 0},
    {"LockFileIsEmpty", [](HostileStart& t) { writeFile(t.lockPath(), {}); }, Outcome::Runs,
     Prompt::AppError, 0},
    {"LockFileIsGarbage",
     [](HostileStart& t) { writeFile(t.lockPath(), QByteArray("\xff\xfe garbage\n\n\n", 13)); },
     Outcome::Runs, Prompt::AppError, 0},
    {"LockFileIsAFolder",
     [](HostileStart& t) { writeFile(t.lockPath() + "/inside", "x"); }, Outcome::Runs,
     Prompt::AppError, 0},
    {"LockFileBelongsToAnotherUser",
     [](HostileStart& t) {
         // GTEST_SKIP only returns from this lambda; the test checks IsSkipped after prepare.
         if (!canGiveFilesAway())
             GTEST_SKIP() << "only root can give a file to another user";
         writeFile(t.lockPath(), "garbage");
         // Gives the lock file to uid and gid 65534, then limits it to that owner.
         ASSERT_EQ(::chown(QFile::encodeName(t.lockPath()).constData(), 65534, 65534), 0);
         ASSERT_EQ(::chmod(QFile::encodeName(t.lockPath()).constData(), 0600), 0);
     },
     Outcome::Runs, Prompt::AppError, 0},
    {"LockCannotBeClearedAway",
     [](HostileStart& t) {
         // The lock is a folder with a file inside and is made unremovable, so start-up cannot
         // clear it away; the row expects StartFailed and exit code 1.
         writeFile(t.lockPath() + "/inside", "x");
         t.keepImmutable(t.lockPath());
     },
     Outcome::Reports, Prompt::StartFailed, 1},
};

class BadInputStart : public HostileStart, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputStart, NeitherHangsNorEndsSilently)
{
    const BadInput& c = GetParam();
    c.prepare(*this);
    // Skips and fatal failures inside prepare only left the lambda; starting the program after one
    // of them would test broken surroundings.
    if (IsSkipped())
        return;
    if (HasFatalFailure())
        return;
    Program program(home);
    const QString waitingFor =
        c.outcome == Outcome::Runs ? QStringLiteral("ready") : messageLine(c.message);
    // First waits up to 20000 ms for either "ready" or any prompt. An empty result means neither
    // appeared: if the process still runs it hangs, otherwise it ended without a word.
    const QString seen = program.waitForMatch(
        QRegularExpression(QStringLiteral("ready|message box \\d+:")), 20000);
    ASSERT_FALSE(seen.isEmpty()) << (program.running() ? "hangs" : "ended without a word")
                                 << ":\n" << program.log().toStdString();
    // Only then checks that the line seen is the expected one. It is usually already in the log,
    // so 100 ms is enough.
    ASSERT_TRUE(program.waitFor(waitingFor, 100)) << program.log().toStdString();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.finish()) << program.log().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode) << program.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputStart, testing::ValuesIn(badInputs),
                         [](const testing::TestParamInfo<BadInput>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(HostileStart, AHugeSavedWindowIsShownAndSavedBackWithinTheScreen)
{
    // Larger and farther out than any screen the tests run on, yet small
    // enough that a window of that size would still come up.
    const int far = 50000, large = 6000;
    // Window 6000 high and wide at top and left 50000. The saved rectangle must come back positive
    // and below both numbers.
    writeSettings(withWindow(defaults(), far, far, large, large));
    Program program(home);
    ASSERT_TRUE(program.waitFor("ready")) << program.log().toStdString();
    program.signal(SIGTERM);
    ASSERT_TRUE(program.finish());
    const WindowRect saved = savedSettings().windowRect();
    EXPECT_GT(saved.height, 0);
    EXPECT_GT(saved.width, 0);
    EXPECT_LT(saved.height, large);
    EXPECT_LT(saved.width, large);
    EXPECT_LT(saved.top, far);
    EXPECT_LT(saved.left, far);
}

// ---------------------------------------------------------------------------
// The lock and its socket without a runtime folder.

QString userName()
{
    const passwd* pw = ::getpwuid(::geteuid());
    // Empty when the effective user has no passwd entry.
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

TEST_F(HostileStart, WithoutARuntimeFolderALockPlantedInTheTemporaryFolderBlocksNothing)
{
    // What another local user can prepare in a shared temporary folder: the
    // runtime folder Qt would fall back to (open to all, so refused) and a
    // lock under the name the program would then use there.
    const QString shared = home.root() + "/shared-tmp";
    // The fallback runtime folder is made open to all, 0777, and a lock is planted in the shared
    // folder itself.
    QDir().mkpath(shared + "/runtime-" + userName());
    ::chmod(QFile::encodeName(shared + "/runtime-" + userName()).constData(), 0777);
    writeFile(shared + "/_FM_zomemo-" + currentUserTag() + ".lock", "planted");
    // Without XDG_RUNTIME_DIR and with TMPDIR pointing at the shared folder, the program has to
    // find a place for its lock on its own.
    const auto noRuntime = [&](QProcessEnvironment& env) {
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", shared);
    };

    Program first(home, {}, noRuntime);
    ASSERT_TRUE(first.waitFor("ready")) << first.log().toStdString();
    // The Program constructor sets XDG_CACHE_HOME to root + "/cache", so this folder lies under
    // it.
    const QString ownFolder = home.root() + "/cache/pirupomemo-instance";
    struct stat st {};
    // lstat does not follow a symlink, so the type, the 0700 mode and the owner checked are those
    // of the folder entry itself.
    ASSERT_EQ(::lstat(QFile::encodeName(ownFolder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_TRUE(QFileInfo::exists(ownFolder + "/_FM_zomemo-" + currentUserTag() + ".lock"));

    // The second instance must end with 0 and the first must log "brought to front": the hand-over
    // goes through the lock in the own folder and ignores the planted one.
    Program second(home, {}, noRuntime);
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(first.waitFor("brought to front")) << first.log().toStdString();
    first.signal(SIGTERM);
    EXPECT_TRUE(first.finish());
}

// ---------------------------------------------------------------------------
// Other processes of the user flooding the hand-over socket.

// Connects `count` sockets to `path` that never say anything; their
// descriptors are returned, to be closed by the caller.
std::vector<int> openIdleConnections(const QString& path, int count, int ms)
{
    std::vector<int> fds;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    const QDeadlineTimer deadline(ms);
    while (static_cast<int>(fds.size()) < count && !deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        // While the queue is full, the program has yet to take the ones
        // before: polled until the deadline.
        int r;
        while ((r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address)) != 0 &&
               errno == EAGAIN && !deadline.hasExpired())
            ::usleep(1000);
        if (r != 0) {
            ::close(fd);
            break;   // refused or gone: the program stopped listening
        }
        fds.push_back(fd);
    }
    return fds;
}

TEST_F(HostileStart, AFloodOfIdleConnectionsNeitherEndsItNorStopsASaveOrAHandOver)
{
    // More connections than the program may have descriptors.
    rlimit own {};
    ::getrlimit(RLIMIT_NOFILE, &own);
    // The test opens 1100 connections plus its own descriptors, so it needs a hard limit of at
    // least 1400; the soft limit is then raised to the hard one.
    if (own.rlim_max < 1400)
        GTEST_SKIP() << "this process may not open enough descriptors";
    own.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &own);
    writeSettings(defaults());
    Program first(home, {}, {}, [] {
        // Runs in the child before exec: 1024 descriptors, fewer than the 1100 connections.
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    ASSERT_TRUE(first.waitFor("ready")) << first.log().toStdString();

    const QString socket = home.runtime() + "/_FM_zomemo-" + currentUserTag();
    std::vector<int> flood = openIdleConnections(socket, 1100, 20000);
    const int opened = static_cast<int>(flood.size());
    const bool alive = first.running();
    const bool listening = QFileInfo::exists(socket);

    // The settings differ from what the program writes when it ends.
    InfoRecord changed = savedSettings();
    // The height is set to 0, so a nonzero height afterwards shows the program saved at its end.
    changed.setInt32At(InfoRecord::heightOffset, 0);
    writeSettings(changed);

    // The second instance starts while every flood connection is still open; the descriptors are
    // closed only after the first instance ended.
    Program second(home);
    const bool secondEnded = second.finish();
    const bool heard = first.waitFor("brought to front", 5000);
    first.signal(SIGTERM);
    const bool ended = first.finish();
    for (int fd : flood)
        ::close(fd);

    // Results were gathered into variables first, so the flood is closed before any check can
    // fail.
    EXPECT_EQ(opened, 1100) << "the program stopped taking connections";
    EXPECT_TRUE(alive) << first.log().toStdString();
    EXPECT_TRUE(listening) << "the hand-over socket went away";
    EXPECT_TRUE(secondEnded);
    EXPECT_EQ(second.exitCode(), 0) << second.log().toStdString();
    EXPECT_TRUE(heard) << first.log().toStdString();
    ASSERT_TRUE(ended);
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << first.log().toStdString();
    EXPECT_NE(savedSettings().windowRect().height, 0) << "the settings were not saved at the end";
}

} // namespace
