// The program as a desktop sees it: command line, log-on entry, installed layout.
#include "output/print_module.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <csignal>

using output::PrintFunctions;
using output::loadPrintModule;
using output::printModuleFileName;


namespace {

// The first call creates a QCoreApplication that is never deleted. QProcess and the event
// processing behind it need one.
QCoreApplication& coreApp()
{
    static int argc = 1;
    static char name[] = "desktop-process-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Every XDG location, as well as HOME, points into the temporary home, so the program reads and
// writes nothing of the real user's.
QProcessEnvironment homeEnvironment(const TempHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.root());
    // configHome() ends with a separator, as entryPath's "autostart/" shows, and chopped(1) drops
    // it for the variable.
    env.insert("XDG_CONFIG_HOME", home.configHome().chopped(1));
    env.insert("XDG_RUNTIME_DIR", home.runtime());
    env.insert("XDG_DATA_HOME", home.root() + "/data");
    // The offscreen platform lets the program show its window without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Turns on the info category the tests read "ready" and the handover messages from.
    env.insert("QT_LOGGING_RULES", "pirupomemo.shell.info=true");
    // No real server: the advert download fails at once, with no name lookup
    // still running when a test ends the program.
    env.insert("PIRUPOMEMO_ADVERT_BASE", "http://127.0.0.1:1");
    return env;
}

class Program {
public:
    Program(const QProcessEnvironment& env, const QString& exe, const QStringList& args = {})
    {
        process_.setProcessEnvironment(env);
        process_.start(exe, args);
    }
    ~Program()
    {
        // Kills a process a test left running, so it cannot outlive the test and hold the
        // temporary home.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Reads standard error in steps of up to 100 ms until the text shows up in the collected log,
    // the deadline passes or the process has ended. In the last two cases it reads once more
    // before the final check.
    bool waitFor(const QString& text, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!log_.contains(text)) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
                log_ += QString::fromLocal8Bit(process_.readAllStandardError());
                return log_.contains(text);
            }
            process_.waitForReadyRead(100);
            log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        }
        return true;
    }
    bool finish(int ms = 20000)
    {
        // Collects both outputs after the wait, so log() and out() hold everything the process
        // printed.
        const bool done = process_.waitForFinished(ms);
        out_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return done;
    }
    // Sends SIGTERM directly by process id, as a log-out would.
    void terminate() { ::kill(static_cast<pid_t>(process_.processId()), SIGTERM); }
    int exitCode() const { return process_.exitCode(); }
    const QString& log() const { return log_; }
    const QString& out() const { return out_; }

private:
    QProcess process_;
    QString log_, out_;
};

class DesktopProcess : public testing::Test {
protected:
    DesktopProcess() { coreApp(); }
    TempHome home;
    // The program under test comes from the build.
    const QString exe = QStringLiteral(PIRUPOMEMO_EXE);

    // Runs the program until it is ready, then ends it as a log-out would.
    void runAndEnd(const QString& program)
    {
        Program p(homeEnvironment(home), program);
        ASSERT_TRUE(p.waitFor("ready")) << p.log().toStdString();
        p.terminate();
        ASSERT_TRUE(p.finish());
        EXPECT_EQ(p.exitCode(), 0) << p.log().toStdString();
    }
    // configHome() already ends with a separator, so the file name is appended directly.
    QString entryPath() const { return home.configHome() + "autostart/pirupomemo.desktop"; }
};

// Lists every file and folder under root, including hidden ones, as paths relative to root and
// sorted. Two listings can then be compared to show that a run created nothing.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size());
    files.sort();
    return files;
}

struct TerminalCase {
    const char* name;
    const char* arg;
    const char* mustPrint;
};
class TerminalAnswer : public DesktopProcess, public testing::WithParamInterface<TerminalCase> {};

TEST_P(TerminalAnswer, PrintsAndExitsWithoutADisplayAndLeavesTheRunningCopyAlone)
{
    Program first(homeEnvironment(home), exe);
    ASSERT_TRUE(first.waitFor("ready")) << first.log().toStdString();

    // No display at all: a start of the toolkit would abort.
    QProcessEnvironment bare = homeEnvironment(home);
    // With no display variables and the xcb platform, a start of the GUI toolkit would fail. These
    // options must be answered before it starts.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        bare.remove(name);
    bare.insert("QT_QPA_PLATFORM", "xcb");
    Program answer(bare, exe, {QString::fromLatin1(GetParam().arg)});
    ASSERT_TRUE(answer.finish());
    EXPECT_EQ(answer.exitCode(), 0) << answer.log().toStdString();
    EXPECT_TRUE(answer.out().contains(QString::fromUtf8(GetParam().mustPrint)))
        << answer.out().toStdString();

    // A real second launch is handed over: the first saw exactly that one.
    Program second(homeEnvironment(home), exe);
    ASSERT_TRUE(second.finish());
    ASSERT_TRUE(first.waitFor("brought to front"));
    EXPECT_EQ(first.log().count("brought to front"), 1) << first.log().toStdString();
    first.terminate();
    EXPECT_TRUE(first.finish());
}

// Each entry runs with one argument. The version options must print the program name, the build's
// version and a newline, and the help options must mention the "startup" or "--version" option.
INSTANTIATE_TEST_SUITE_P(
    Table, TerminalAnswer,
    testing::Values(TerminalCase{"version", "--version", "pirupomemo " PIRUPO_PROJECT_VERSION "\n"},
                    TerminalCase{"shortVersion", "-v", "pirupomemo " PIRUPO_PROJECT_VERSION "\n"},
                    TerminalCase{"help", "--help", "startup"},
                    TerminalCase{"shortHelp", "-h", "--version"}),
    [](const testing::TestParamInfo<TerminalCase>& p) { return std::string(p.param.name); });

struct RefusedCase {
    const char* name;
    QStringList args;
    const char* mustSay;
};
class RefusedOption : public DesktopProcess, public testing::WithParamInterface<RefusedCase> {};

// A mistyped option is said on standard error with code 2, and nothing starts:
// no window, no folders, no hand-over to a running copy.
TEST_P(RefusedOption, EndsWithCodeTwoAndStartsNothing)
{
    // The listing taken before the run must equal the one after, so a refused option creates no
    // folder or file.
    const QStringList before = filesUnder(home.root());
    QProcessEnvironment bare = homeEnvironment(home);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        bare.remove(name);
    bare.insert("QT_QPA_PLATFORM", "xcb");
    Program refused(bare, exe, GetParam().args);
    ASSERT_TRUE(refused.finish());
    EXPECT_EQ(refused.exitCode(), 2) << refused.log().toStdString();
    EXPECT_TRUE(refused.log().contains(QString::fromUtf8(GetParam().mustSay))) << refused.log().toStdString();
    EXPECT_TRUE(refused.out().isEmpty()) << refused.out().toStdString();
    EXPECT_EQ(filesUnder(home.root()), before);
}

// An unknown option and a misspelt one are named in the message. An unknown option after "startup"
// makes the message mention --help.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOption,
    testing::Values(RefusedCase{"bogus", {"--bogus"}, "bogus"},
                    RefusedCase{"typo", {"--verison"}, "verison"},
                    RefusedCase{"afterLogOn", {"startup", "-x"}, "--help"}),
    [](const testing::TestParamInfo<RefusedCase>& p) { return std::string(p.param.name); });

TEST_F(DesktopProcess, NewHandsOverToTheRunningCopyAsItsOwnRequest)
{
    Program first(homeEnvironment(home), exe);
    ASSERT_TRUE(first.waitFor("ready")) << first.log().toStdString();
    // Taken after the first copy is ready, this listing is not compared later in this test.
    const QStringList before = filesUnder(home.root());
    // "--new" is handed to the running copy, which logs a new memo request. The quick process
    // itself never gets ready.
    Program quick(homeEnvironment(home), exe, {"--new"});
    ASSERT_TRUE(quick.finish());
    EXPECT_EQ(quick.exitCode(), 0) << quick.log().toStdString();
    EXPECT_FALSE(quick.log().contains("ready"));
    ASSERT_TRUE(first.waitFor("new memo asked for")) << first.log().toStdString();
    // A plain launch after it is a plain hand-over, not a second new memo.
    Program second(homeEnvironment(home), exe);
    ASSERT_TRUE(second.finish());
    QDeadlineTimer deadline(5000);
    while (first.log().count("brought to front") < 2 && !deadline.hasExpired())
        first.waitFor(QStringLiteral("\n\n"), 100);   // reads what it says meanwhile
    EXPECT_EQ(first.log().count("brought to front"), 2) << first.log().toStdString();
    EXPECT_EQ(first.log().count("new memo asked for"), 1);
    first.terminate();
    EXPECT_TRUE(first.finish());
}

TEST_F(DesktopProcess, ALogOnLaunchForAUserWhoNeverRanItEndsAtOnceAndCreatesNothing)
{
    // Removing this folder under the config home gives the state the test asks for, a user who
    // never ran the program.
    QDir(home.configHome() + "Fernquill").removeRecursively();
    const QStringList before = filesUnder(home.root());
    Program program(homeEnvironment(home), exe, {"startup"});
    ASSERT_TRUE(program.finish());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(program.log().contains("ready")) << program.log().toStdString();
    // A log-on launch for such a user must not create anything, not even default settings.
    EXPECT_EQ(filesUnder(home.root()), before);
}

// The entry follows the user, not every close: the first run writes it (the
// default is on), the desktop's switch turns it off or deletes it, and the
// program's runs and closes leave that as it is.
TEST_F(DesktopProcess, LogOnEntryIsWrittenAtTheFirstRunAndThenLeftToTheDesktop)
{
    runAndEnd(exe);
    const QByteArray entry = readFile(entryPath());
    ASSERT_FALSE(entry.isEmpty()) << "no log-on entry after the first run";
    // The entry must name the program by its canonical path with the log-on argument, on its own
    // Exec line.
    const QString program = QFileInfo(exe).canonicalFilePath();
    EXPECT_TRUE(entry.contains(("\nExec=" + program + " startup\n").toUtf8())) << entry.toStdString();

    // The next log-on: no tray here, so the window shows instead of hiding.
    {
        Program logOn(homeEnvironment(home), program, {"startup"});
        ASSERT_TRUE(logOn.waitFor("ready")) << logOn.log().toStdString();
        logOn.terminate();
        ASSERT_TRUE(logOn.finish());
    }

    // Turned off in the desktop's startup settings: a run and its close keep
    // it off, and a log-on launch of it ends at once.
    const QByteArray turnedOff = entry + "Hidden=true\n";
    writeFile(entryPath(), turnedOff);
    runAndEnd(exe);
    EXPECT_EQ(readFile(entryPath()), turnedOff) << "a close rewrote the turned-off entry";
    {
        Program logOn(homeEnvironment(home), program, {"startup"});
        // With the entry turned off, a log-on launch ends without reaching "ready".
        ASSERT_TRUE(logOn.finish());
        EXPECT_FALSE(logOn.log().contains("ready")) << logOn.log().toStdString();
    }

    // Deleted by the user: it stays deleted.
    ASSERT_TRUE(QFile::remove(entryPath()));
    runAndEnd(exe);
    EXPECT_FALSE(QFileInfo::exists(entryPath())) << "a close brought the deleted entry back";
}

TEST_F(DesktopProcess, InstallsIntoAnyPrefixAndTheInstalledProgramFindsItsSampleMemos)
{
    QTemporaryDir prefixDir;
    ASSERT_TRUE(prefixDir.isValid());
    // The prefix contains a space, so the install and the installed program must cope with a path
    // that has one.
    const QString prefix = prefixDir.path() + "/opt pm";
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(PIRUPO_CMAKE_COMMAND),
                  {"--install", QStringLiteral(PIRUPO_BINARY_DIR), "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QStringList files = filesUnder(prefix);
    for (const char* expected :
         {"/bin/pirupomemo", "/share/applications/pirupomemo.desktop",
          "/share/metainfo/jp.fernquill.pirupomemo.metainfo.xml",
          "/share/icons/hicolor/scalable/apps/pirupomemo.svg", "/share/man/man1/pirupomemo.1.gz",
          "/share/doc/pirupomemo/copyright"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(expected))) << expected;
    // The print module is the program's own, in a folder of its own under lib/.
    const QStringList modules = files.filter(QRegularExpression(QStringLiteral("^/lib/([^/]+/)?pirupomemo/pirupomemo-print\\.so$")));
    ASSERT_EQ(modules.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // Nothing may be installed under /etc or /lib except the module itself and the folders on its
    // path. For example, "/lib" passes because the module's path starts with "/lib/".
    for (const QString& f : files)
        EXPECT_TRUE(!(f.startsWith("/etc") || f.startsWith("/lib")) || f == modules.first() ||
                    modules.first().startsWith(f + QLatin1Char('/')))
            << f.toStdString();
    // The installed program finds it where it was installed.
    const QString programFolder = prefix + QStringLiteral("/bin/");
    // Loads the module from the folder the program would look in, relative to the installed bin
    // folder.
    const PrintFunctions* print = loadPrintModule(
        {programFolder + QStringLiteral(PIRUPO_PRINT_MODULE_RELATIVE "/")}, nullptr);
    EXPECT_NE(print, nullptr);
    EXPECT_TRUE(QFileInfo(programFolder + QStringLiteral(PIRUPO_PRINT_MODULE_RELATIVE "/") +
                          printModuleFileName()).isFile());
    const QFileInfo program(prefix + "/bin/pirupomemo");
    EXPECT_FALSE(program.isSymLink());
    EXPECT_TRUE(program.isExecutable());

    // Each PNG icon must load at the size its folder names. A missing or unreadable file gives a
    // null image with a different size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/pirupomemo.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }

    // The install command records every file it wrote in the build folder's manifest.
    const QByteArray manifest = readFile(QStringLiteral(PIRUPO_BINARY_DIR "/install_manifest.txt"));
    EXPECT_TRUE(manifest.contains((prefix + "/bin/pirupomemo\n").toUtf8()));

    // Runs the installed program in the temporary home, then compares the memo folder with the
    // sample memos in the source tree, name for name.
    runAndEnd(program.filePath());
    const QStringList samples = QDir(QStringLiteral(PIRUPO_SOURCE_DIR "/memo")).entryList(QDir::Files);
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_EQ(QDir(home.memoFolder()).entryList(QDir::Files), samples);
}

} // namespace
