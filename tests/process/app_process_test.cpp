// The real program as a process: hand-over, log-on launches, signals.
#include "app/info_record.h"
#include "process/program.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>
#include <csignal>

using app::InfoRecord;
using app::SettingsFileResult;
using app::saveSettingsFile;

namespace {

// Every test gets its own TempHome, so the launched program's settings, memos and instance
// handover do not leak between tests.
class ProgramProcess : public testing::Test {
protected:
    ProgramProcess() { coreApp(); }
    TempHome home;

    // Writes a complete settings file before the launch, changing only the log-on flag, the tray
    // flag and the window height from the defaults.
    void writeSettings(bool autoStart, bool tray, int windowHeight = 500)
    {
        // The memo folder is created first because the default record is built for that path.
        QDir().mkpath(home.memoFolder());
        InfoRecord record = InfoRecord::defaults(home.memoFolder());
        record.setByteAt(InfoRecord::autoStartOffset, autoStart ? 1 : 0);
        record.setByteAt(InfoRecord::trayOffset, tray ? 1 : 0);
        record.setInt32At(InfoRecord::heightOffset, windowHeight);
        ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    }
};

TEST_F(ProgramProcess, FirstRunCreatesSettingsAndSampleMemosAndSigtermSavesAndEndsCleanly)
{
    Program first(home);
    ASSERT_TRUE(first.waitFor("ready")) << first.log().toStdString();
    // 936 bytes is the size the test expects for the settings file a first run writes.
    EXPECT_EQ(readFile(home.settingsFile()).size(), 936);
    EXPECT_FALSE(QDir(home.memoFolder()).entryList(QDir::Files).isEmpty());

    // Make the settings file differ from what the program will write.
    InfoRecord record;
    // The height is set to 0 in the file on disk. Only a save by the program on SIGTERM can make
    // it non-zero again.
    record.overlay(readFile(home.settingsFile()));
    record.setInt32At(InfoRecord::heightOffset, 0);
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);

    first.signal(SIGTERM);
    ASSERT_TRUE(first.finish());
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    InfoRecord saved;
    saved.overlay(readFile(home.settingsFile()));
    EXPECT_NE(saved.windowRect().height, 0) << "SIGTERM did not save the settings";
}

TEST_F(ProgramProcess, ASecondLaunchBringsTheFirstToTheFrontAndEnds)
{
    Program first(home);
    ASSERT_TRUE(first.waitFor("ready")) << first.log().toStdString();
    Program second(home);
    // The second launch must exit by itself with code 0 and never reach "ready". The first copy
    // logs that it was brought to the front.
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.log().contains("ready"));
    EXPECT_TRUE(first.waitFor("brought to front")) << first.log().toStdString();
    first.signal(SIGTERM);
    EXPECT_TRUE(first.finish());
}

TEST_F(ProgramProcess, AKilledInstanceDoesNotBlockTheNextLaunch)
{
    {
        Program first(home);
        ASSERT_TRUE(first.waitFor("ready"));
        // SIGKILL gives the program no chance to clean up, so anything it left behind must not
        // stop the next launch reaching "ready".
        first.signal(SIGKILL);
        ASSERT_TRUE(first.finish());
    }
    Program next(home);
    EXPECT_TRUE(next.waitFor("ready")) << next.log().toStdString();
    next.signal(SIGTERM);
    EXPECT_TRUE(next.finish());
}

struct LogOnCase {
    bool autoStart, tray;
};
class LogOnLaunch : public ProgramProcess, public testing::WithParamInterface<LogOnCase> {};

TEST_P(LogOnLaunch, EndsAtOnceWithoutShowingAnything)
{
    // The launch is for the same home as the previous test run's settings, with the log-on
    // argument and the flags of this case.
    writeSettings(GetParam().autoStart, GetParam().tray);
    Program program(home, {"startup"});
    ASSERT_TRUE(program.finish());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(program.log().contains("ready")) << program.log().toStdString();
}

// Every flag pair except log-on start with tray on must make a log-on launch end at once.
INSTANTIATE_TEST_SUITE_P(Table, LogOnLaunch,
                         testing::Values(LogOnCase{false, true}, LogOnCase{false, false},
                                         LogOnCase{true, false}));

TEST_F(ProgramProcess, ACapitalisedStartupArgumentIsAManualLaunch)
{
    writeSettings(false, true);
    // Only the lower-case "startup" counts as a log-on launch. With a capital the program starts
    // normally and gets ready.
    Program program(home, {"Startup"});
    EXPECT_TRUE(program.waitFor("ready")) << program.log().toStdString();
    program.signal(SIGTERM);
    EXPECT_TRUE(program.finish());
}

// The advert download's name lookup is still waiting for an answer that never
// comes when the program is asked to end: it ends all the same (the
// application's end would otherwise wait for that lookup for ever), with
// everything saved.
TEST_F(ProgramProcess, EndsWhileTheAdvertLookupGoesUnanswered)
{
    writeSettings(false, false);
    // The environment sends the advert download to a host name that never resolves, through the
    // preloaded library. The library logs a line once it is holding a lookup, and the test waits
    // for that line.
    Program program(home, {}, [](QProcessEnvironment& env) {
        env.insert("PIRUPOMEMO_ADVERT_BASE", "http://adverts.never.test");
        env.insert("LD_PRELOAD", NEVER_RESOLVES_SO);
        // A sanitizer runtime would insist on being loaded first.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    });
    ASSERT_TRUE(program.waitFor("never_resolves: holding a lookup")) << program.log().toStdString();
    InfoRecord record;
    record.overlay(readFile(home.settingsFile()));
    // Zeroing the height on disk means a non-zero height afterwards can only come from the
    // program's save on SIGTERM.
    record.setInt32At(InfoRecord::heightOffset, 0);
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);

    program.signal(SIGTERM);
    ASSERT_TRUE(program.finish()) << "the end waited for the lookup\n" << program.log().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.log().toStdString();
    InfoRecord saved;
    saved.overlay(readFile(home.settingsFile()));
    EXPECT_NE(saved.windowRect().height, 0) << "the settings were not saved";
}

} // namespace

// Log-off sends SIGHUP to programs of the terminal session, Ctrl+C sends SIGINT:
// both save and end like SIGTERM.
class EndingSignal : public ProgramProcess, public testing::WithParamInterface<int> {};

TEST_P(EndingSignal, SavesTheSettingsAndEnds)
{
    // The file starts with height 0, so a non-zero height after the signal shows the program saved
    // its settings.
    writeSettings(true, true, 0);
    Program program(home);
    ASSERT_TRUE(program.waitFor("ready")) << program.log().toStdString();
    program.signal(GetParam());
    ASSERT_TRUE(program.finish());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    InfoRecord saved;
    saved.overlay(readFile(home.settingsFile()));
    EXPECT_NE(saved.windowRect().height, 0) << "the signal did not save the settings";
}

// Runs the test once with SIGHUP and once with SIGINT.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::Values(SIGHUP, SIGINT));
