// The single-instance guard: where its lock lives, and which locks it clears.
#include "platform/private_folder.h"
#include "platform/single_instance.h"
#include "platform/user_identity.h"
#include "support/temp_home.h"
#include "support/unremovable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::InstanceGuard;
using platform::currentUserTag;
using platform::isPrivateFolder;

namespace {

// Builds one QCoreApplication on the first call and returns that same object on every later call.
// It is never deleted, so it lasts until the process exits. Qt allows only one application object
// per process, so each fixture calls this instead of making its own.
QCoreApplication& coreApp()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so both must be
    // static. The name is a writable array because argv needs char*, not const char*.
    static int argc = 1;
    static char name[] = "unit_instance";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Sets or clears an environment variable for one test.
class EnvOverride {
public:
    // Reads the old value before changing anything. qgetenv gives a null QByteArray for an unset
    // variable, which lets the destructor tell "was unset" apart from "was empty". A null value
    // pointer unsets the variable while this object lives.
    EnvOverride(const char* name, const QByteArray* value) : name_(name), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // Puts back whatever the constructor saw. Several overrides in one test therefore undo in
    // reverse order of declaration, and the next test starts from the same environment.
    ~EnvOverride()
    {
        if (old_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, old_);
    }
    // A copy would restore the saved value a second time when it was destroyed.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    // Only the caller's pointer is kept, so the string must outlive this object. Every use here
    // passes a string literal.
    const char* name_;
    QByteArray old_;
};


// lstat reports on the path itself, not on what a link points to. The result holds the file-type
// and permission bits, or 0 if the path cannot be examined, so callers mask it with 0777 before
// comparing permissions.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Member order matters. home is built first because cacheHome reads its root. cache points
// XDG_CACHE_HOME at home/cache and is destroyed first, so the variable is restored before the
// temporary home goes away.
class InstanceGuardTest : public testing::Test {
protected:
    InstanceGuardTest() { coreApp(); }
    TempHome home;
    const QByteArray cacheHome = (home.root() + "/cache").toUtf8();
    EnvOverride cache{"XDG_CACHE_HOME", &cacheHome};

    // These are the two fallback folders the guard is expected to use: a named subfolder of the
    // cache home first, then the same name under the config home.
    QString cacheFolder() const { return home.root() + "/cache/pirupomemo-instance"; }
    QString configFolder() const { return home.configHome() + "pirupomemo-instance"; }
    // Builds the expected lock name from the key "guardtest" and the user's tag, e.g. tag t gives
    // folder + "/_FM_guardtest-t.lock".
    QString lockIn(const QString& folder) const
    {
        return folder + "/_FM_guardtest-" + currentUserTag() + ".lock";
    }
};

// ---------------------------------------------------------------------------
// Where the lock lives.

struct FolderCase {
    // name labels the generated test. prepare changes the runtime folder, or sets unset so the
    // test removes XDG_RUNTIME_DIR. where tells which folder should end up holding the lock.
    const char* name;
    // Prepares the runtime folder named by XDG_RUNTIME_DIR (or unsets it).
    void (*prepare)(const QString& runtime, bool& unset);
    enum Where { Runtime, Cache } where;
};

// Only the untouched runtime folder is expected to be used. Every other case spoils it in one way:
// no variable, looser permissions, another owner, a link, or no folder at all. Each of these
// expects the cache fallback.
const FolderCase folderCases[] = {
    {"PrivateRuntimeFolder", [](const QString&, bool&) {}, FolderCase::Runtime},
    {"NoRuntimeFolder", [](const QString&, bool& unset) { unset = true; }, FolderCase::Cache},
    {"RuntimeFolderOpenToOthers",
     [](const QString& r, bool&) { ::chmod(QFile::encodeName(r).constData(), 0777); },
     FolderCase::Cache},
    {"RuntimeFolderReadableByGroup",
     [](const QString& r, bool&) { ::chmod(QFile::encodeName(r).constData(), 0750); },
     FolderCase::Cache},
    {"RuntimeFolderOfAnotherUser",
     [](const QString& r, bool&) {
         // GTEST_SKIP here returns only from the lambda. The test checks IsSkipped afterwards.
         if (!canGiveFilesAway())
             GTEST_SKIP() << "only root can give a folder to another user";
         // A failed ASSERT in a void lambda also returns only from the lambda, which is why the
         // caller checks HasFatalFailure.
         ASSERT_EQ(::chown(QFile::encodeName(r).constData(), 65534, 65534), 0);
     },
     FolderCase::Cache},
    {"RuntimeFolderIsALink",
     [](const QString& r, bool&) {
         // The link target is itself a private 0700 folder. That way only the fact that the
         // runtime path is a link can make the guard refuse it.
         const QString target = r + "-target";
         QDir().mkpath(target);
         ::chmod(QFile::encodeName(target).constData(), 0700);
         QDir(r).removeRecursively();
         ASSERT_TRUE(QFile::link(target, r));
     },
     FolderCase::Cache},
    {"RuntimeFolderMissing", [](const QString& r, bool&) { QDir(r).removeRecursively(); },
     FolderCase::Cache},
};

// Lets gtest show a case by its name in messages instead of dumping raw bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class LockFolder : public InstanceGuardTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(LockFolder, IsOneOnlyThisUserCanEnter)
{
    // A skip or fatal failure raised inside prepare is recorded on the test but does not stop it,
    // so both are checked before the guard is built.
    bool unset = false;
    GetParam().prepare(home.runtime(), unset);
    if (IsSkipped())
        return;
    if (HasFatalFailure())
        return;
    // Held in a pointer so the variable is removed only for the case that asks for it. The removal
    // lasts until the test ends, well past the guard's construction.
    std::unique_ptr<EnvOverride> noRuntime;
    if (unset)
        noRuntime = std::make_unique<EnvOverride>("XDG_RUNTIME_DIR", nullptr);

    InstanceGuard guard("guardtest");
    ASSERT_TRUE(guard.createdNew());
    const QString folder = GetParam().where == FolderCase::Runtime ? home.runtime() : cacheFolder();
    EXPECT_EQ(guard.lockPath(), lockIn(folder));
    EXPECT_TRUE(QFileInfo::exists(guard.lockPath()));
    // Whichever folder was chosen must itself pass the same privacy check.
    EXPECT_TRUE(isPrivateFolder(QFileInfo(guard.lockPath()).path()));
}

INSTANTIATE_TEST_SUITE_P(Table, LockFolder, testing::ValuesIn(folderCases),
                         [](const testing::TestParamInfo<FolderCase>& p) {
                             return std::string(p.param.name);
                         });

// The cache subfolder already exists with mode 0755. The guard should keep using it and tighten it
// to 0700 rather than move on to the config folder.
TEST_F(InstanceGuardTest, AnOwnFolderLeftOpenIsClosedBeforeUse)
{
    EnvOverride noRuntime("XDG_RUNTIME_DIR", nullptr);
    QDir().mkpath(cacheFolder());
    ::chmod(QFile::encodeName(cacheFolder()).constData(), 0755);
    InstanceGuard guard("guardtest");
    ASSERT_TRUE(guard.createdNew());
    EXPECT_EQ(guard.lockPath(), lockIn(cacheFolder()));
    EXPECT_EQ(modeOf(cacheFolder()) & 0777, 0700u);
}

// The cache subfolder belongs to someone else, so the guard must neither use it nor change it. It
// goes on to the config home instead.
TEST_F(InstanceGuardTest, AFolderOfThatNameOwnedBySomeoneElseIsPassedOver)
{
    EnvOverride noRuntime("XDG_RUNTIME_DIR", nullptr);
    if (!canGiveFilesAway())
        GTEST_SKIP() << "only root can give a folder to another user";
    QDir().mkpath(cacheFolder());
    ASSERT_EQ(::chown(QFile::encodeName(cacheFolder()).constData(), 65534, 65534), 0);
    InstanceGuard guard("guardtest");
    ASSERT_TRUE(guard.createdNew());
    EXPECT_EQ(guard.lockPath(), lockIn(configFolder()));
}

TEST_F(InstanceGuardTest, WithNoFolderToBeHadTheLaunchFails)
{
    EnvOverride noRuntime("XDG_RUNTIME_DIR", nullptr);
    // blocked is a regular file, so nothing below it can be created. With the runtime variable
    // unset and both cache and config homes pointing under it, no candidate folder can exist.
    writeFile(home.root() + "/blocked", "a file, not a folder");
    const QByteArray blocked = (home.root() + "/blocked/sub").toUtf8();
    EnvOverride noCache("XDG_CACHE_HOME", &blocked);
    EnvOverride noConfig("XDG_CONFIG_HOME", &blocked);
    InstanceGuard guard("guardtest");
    EXPECT_FALSE(guard.createdNew());
    EXPECT_EQ(guard.failure(), InstanceGuard::Failure::NoPrivateFolder);
    // A guard that holds no lock cannot hand over to anyone, even with a short wait.
    EXPECT_FALSE(guard.sendHandOver(InstanceGuard::HandOver::Show, 100));
}

// ---------------------------------------------------------------------------
// What is found at the lock's place.

QString lockPathHere(const TempHome& home)
{
    // Lock path inside the untouched runtime folder, with the same name that lockIn builds.
    return home.runtime() + "/_FM_guardtest-" + currentUserTag() + ".lock";
}

// Runs "true" to the end and returns its pid. This gives a pid that was real but no longer belongs
// to a running process, unless the system has reused it since. If the start fails, processId gives
// 0.
qint64 finishedProcessId()
{
    QProcess p;
    p.start("true", {});
    p.waitForStarted(5000);
    const qint64 pid = p.processId();
    p.waitForFinished(5000);
    return pid;
}

struct LockCase {
    const char* name;
    void (*prepare)(const QString& lockPath);
};

// Each case leaves something at the lock's path that is not a live lock. The guard is expected to
// clear it away and take the lock.
const LockCase brokenLocks[] = {
    {"Empty", [](const QString& p) { writeFile(p, {}); }},
    {"Garbage", [](const QString& p) { writeFile(p, QByteArray("\x01\x02 not a lock \xff", 16)); }},
    {"ANumberOnly", [](const QString& p) { writeFile(p, "abc\n"); }},
    {"AFolder", [](const QString& p) { QDir().mkpath(p); }},
    {"AFolderWithFiles", [](const QString& p) { writeFile(p + "/inside/deeper", "x"); }},
    {"ALinkToNowhere", [](const QString& p) { QFile::link(p + "-missing", p); }},
    {"AnotherUsersUnreadableFile",
     [](const QString& p) {
         if (!canGiveFilesAway())
             GTEST_SKIP() << "only root can give a file to another user";
         writeFile(p, "garbage");
         ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
         ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0000), 0);
     }},
    {"AProcessThatHasEnded",
     [](const QString& p) {
         // Writes the three lines QLockFile stores (pid, application name, host name), so the file
         // looks like a lock on this host whose holder has ended.
         writeFile(p, QByteArray::number(finishedProcessId()) + "\nunit_instance\n" +
                          QSysInfo::machineHostName().toUtf8() + "\n");
     }},
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class BrokenLock : public InstanceGuardTest, public testing::WithParamInterface<LockCase> {};

TEST_P(BrokenLock, IsTakenOver)
{
    GetParam().prepare(lockPathHere(home));
    if (IsSkipped())
        return;
    if (HasFatalFailure())
        return;
    InstanceGuard guard("guardtest", nullptr, 500);
    EXPECT_TRUE(guard.createdNew());
    EXPECT_EQ(guard.failure(), InstanceGuard::Failure::None);
    // The lock it holds now names this process.
    QLockFile probe(guard.lockPath());
    // getLockInfo only reads the file. A pid matching this process shows the guard wrote a fresh
    // lock rather than keeping the old contents.
    qint64 pid = 0;
    QString host, app;
    ASSERT_TRUE(probe.getLockInfo(&pid, &host, &app));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenLock, testing::ValuesIn(brokenLocks),
                         [](const testing::TestParamInfo<LockCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(InstanceGuardTest, ARunningInstanceIsHandedOverTo)
{
    InstanceGuard first("guardtest");
    ASSERT_TRUE(first.createdNew());
    // The spy is made before the second guard exists, so no signal can be missed.
    QSignalSpy handedOver(&first, &InstanceGuard::handOverReceived);

    InstanceGuard second("guardtest");
    EXPECT_FALSE(second.createdNew());
    EXPECT_EQ(second.failure(), InstanceGuard::Failure::None);
    EXPECT_TRUE(second.sendHandOver());
    // wait runs the event loop, and that is what gives the first guard the chance to read the
    // message.
    EXPECT_TRUE(handedOver.wait(5000));
    EXPECT_TRUE(QFileInfo::exists(first.lockPath())) << "the second launch took the lock away";
}

// Each kind of launch reaches the first instance as its own signal and never as the other.
struct HandOverCase {
    // sent is the kind of hand-over to send. shows and newMemo say which signal the first guard
    // must emit exactly once.
    const char* name;
    InstanceGuard::HandOver sent;
    bool shows, newMemo;
};
class HandOverKind : public InstanceGuardTest, public testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverKind, ArrivesAsItsOwnSignal)
{
    InstanceGuard first("guardkind");
    ASSERT_TRUE(first.createdNew());
    QSignalSpy shown(&first, &InstanceGuard::handOverReceived);
    QSignalSpy newMemo(&first, &InstanceGuard::newMemoRequested);

    InstanceGuard second("guardkind");
    ASSERT_FALSE(second.createdNew());
    ASSERT_TRUE(second.sendHandOver(GetParam().sent));
    QSignalSpy& expected = GetParam().newMemo ? newMemo : shown;
    ASSERT_TRUE(expected.wait(5000));
    // A plain hand-over sent after it, as a marker: once it arrived, the first
    // message has been read whole and its signals are all out.
    InstanceGuard third("guardkind");
    // Worked through: for "show", expected is shown, so shownBefore is 1, the marker makes it 2,
    // and 2 - 1 = 1. For "newMemo", shownBefore is 0, the marker makes it 1, and 1 - 1 = 0, while
    // newMemo stays at 1.
    const int shownBefore = static_cast<int>(shown.count());
    ASSERT_TRUE(third.sendHandOver(InstanceGuard::HandOver::Show));
    QDeadlineTimer deadline(5000);
    // Waits in 100 ms slices until the count moves or five seconds pass, then checks the exact
    // count.
    while (shown.count() == shownBefore && !deadline.hasExpired())
        shown.wait(100);
    ASSERT_EQ(shown.count(), shownBefore + 1);
    EXPECT_EQ(shown.count() - 1, GetParam().shows ? 1 : 0);
    EXPECT_EQ(newMemo.count(), GetParam().newMemo ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, HandOverKind,
                         testing::Values(HandOverCase{"show", InstanceGuard::HandOver::Show, true, false},
                                         HandOverCase{"newMemo", InstanceGuard::HandOver::NewMemo, false, true}),
                         [](const testing::TestParamInfo<HandOverCase>& p) {
                             return std::string(p.param.name);
                         });

// The lock is held through QLockFile by this same process. It is live, but no guard is listening.
// The guard must report NotAnswering after its wait and leave the file where it is.
TEST_F(InstanceGuardTest, ALiveHolderThatNeverAnswersIsReportedNotTakenOver)
{
    // A lock held by a live process of this program, with nobody listening.
    QLockFile held(lockPathHere(home));
    ASSERT_TRUE(held.tryLock(0));
    InstanceGuard second("guardtest", nullptr, 300);
    EXPECT_FALSE(second.createdNew());
    EXPECT_EQ(second.failure(), InstanceGuard::Failure::NotAnswering);
    EXPECT_TRUE(QFileInfo::exists(held.fileName()));
}

TEST_F(InstanceGuardTest, ALockThatCannotBeClearedAwayFailsTheLaunch)
{
    // Something that is no lock and cannot be removed (the immutable attribute
    // keeps even root from removing it or what is inside).
    writeFile(lockPathHere(home) + "/inside", "x");
    ASSERT_TRUE(setUnremovable(lockPathHere(home), true));
    InstanceGuard guard("guardtest", nullptr, 300);
    // The attribute is removed right after construction and before any check, so the temporary
    // home can still be deleted.
    setUnremovable(lockPathHere(home), false);
    EXPECT_FALSE(guard.createdNew());
    EXPECT_EQ(guard.failure(), InstanceGuard::Failure::LockUnavailable);
    EXPECT_FALSE(guard.sendHandOver(InstanceGuard::HandOver::Show, 100));
}

} // namespace
