// Command line, the per-user log-on entry and where sample memos come from.
#include "app/autostart_entry.h"
#include "app/command_line.h"
#include "app/sample_memos.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using app::CommandLineRequest;
using app::LogOnEntry;
using app::autostartEntryPath;
using app::autostartEntryText;
using app::followLogOnChoice;
using app::parseCommandLine;
using app::readLogOnEntry;
using app::sampleMemoFolder;
using app::syncAutostartEntry;
using app::syncLogOnStart;

namespace {

// --- command line -----------------------------------------------------------

using Action = CommandLineRequest::Action;

// mustPrint is checked only for PrintAndExit and Refuse. newMemo defaults to false, so only the
// rows that pass --new set it.
struct ArgsCase {
    const char* name;
    QStringList args;
    Action action;
    const char* mustPrint; // in the text printed, for PrintAndExit and Refuse
    bool newMemo = false;
};

class CommandLine : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, AnswersRefusesOrRuns)
{
    const ArgsCase& c = GetParam();
    // The program name is prepended, because parseCommandLine reads its list the way argv is laid
    // out, with the program first.
    const CommandLineRequest r = parseCommandLine(QStringList{"pirupomemo"} + c.args);
    EXPECT_EQ(r.action, c.action) << r.text.toStdString();
    if (c.action != Action::Run) {
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(c.mustPrint))) << r.text.toStdString();
    }
    // newMemo is checked on every row. In "unknownAfterNew" it must stay false even though --new
    // came first, because the request is refused.
    EXPECT_EQ(r.newMemo, c.newMemo);
}

// The rows show several rules. Help wins over an unknown option, and version is answered even
// after startup. A toolkit option that takes a value consumes the next argument, as with -platform
// wayland, and is refused when that value is missing. Plain words such as memo.txt and "-" just
// run.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        ArgsCase{"nothing", {}, Action::Run, ""},
        ArgsCase{"logOn", {"startup"}, Action::Run, ""},
        ArgsCase{"otherPlainArguments", {"startup", "memo.txt", "-"}, Action::Run, ""},
        ArgsCase{"longVersion", {"--version"}, Action::PrintAndExit, "pirupomemo " PIRUPO_PROJECT_VERSION "\n"},
        ArgsCase{"shortVersion", {"-v"}, Action::PrintAndExit, "pirupomemo " PIRUPO_PROJECT_VERSION "\n"},
        ArgsCase{"versionAfterLogOn", {"startup", "--version"}, Action::PrintAndExit, "pirupomemo"},
        ArgsCase{"longHelp", {"--help"}, Action::PrintAndExit, "startup"},
        ArgsCase{"shortHelp", {"-h"}, Action::PrintAndExit, "--version"},
        ArgsCase{"helpNamesNew", {"--help"}, Action::PrintAndExit, "--new"},
        ArgsCase{"helpBesideAMistake", {"--bogus", "--help"}, Action::PrintAndExit, "--version"},
        ArgsCase{"newMemo", {"--new"}, Action::Run, "", true},
        ArgsCase{"newMemoSingleDash", {"-new"}, Action::Run, "", true},
        // The toolkit's own options hold the letters v and h: they still run.
        ArgsCase{"toolkitReverse", {"-reverse"}, Action::Run, ""},
        ArgsCase{"toolkitStyleSheet", {"-stylesheet", "a.qss"}, Action::Run, ""},
        ArgsCase{"toolkitStyleEquals", {"-style=fusion"}, Action::Run, ""},
        ArgsCase{"toolkitPlatform", {"-platform", "wayland"}, Action::Run, ""},
        ArgsCase{"toolkitDoubleDash", {"--platform", "xcb", "--new"}, Action::Run, "", true},
        ArgsCase{"toolkitDisplay", {"-display", ":1", "startup"}, Action::Run, ""},
        ArgsCase{"unknownOption", {"--bogus"}, Action::Refuse, "bogus"},
        ArgsCase{"typo", {"--verison"}, Action::Refuse, "verison"},
        ArgsCase{"unknownShort", {"-x"}, Action::Refuse, "--help"},
        ArgsCase{"unknownAfterLogOn", {"startup", "--bogus"}, Action::Refuse, "bogus"},
        ArgsCase{"unknownAfterNew", {"--new", "--bogus"}, Action::Refuse, "bogus"},
        ArgsCase{"toolkitOptionWithoutValue", {"-platform"}, Action::Refuse, "platform"},
        ArgsCase{"newTakesNoValue", {"--new=x"}, Action::Refuse, "new"}),
    [](const testing::TestParamInfo<ArgsCase>& p) { return std::string(p.param.name); });

// --- log-on entry -----------------------------------------------------------

// Reads an Exec value as a desktop environment does: first the string escapes,
// then the quoting of arguments, then %% back to %.
QStringList execArguments(QString value)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == QLatin1Char('s') ? QChar(' ') : n == QLatin1Char('n') ? QChar('\n') : n;
        } else {
            unescaped += value[i];
        }
    }
    // Second pass, the quoting: text splits on spaces outside double quotes, and inside quotes a
    // backslash takes the next character literally. started is set by an opening quote, so ""
    // yields an empty argument while a run of spaces yields none.
    QStringList args;
    QString current;
    bool inQuotes = false, started = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size())
                current += unescaped[++i];
            else if (c == QLatin1Char('"'))
                inQuotes = false;
            else
                current += c;
        } else if (c == QLatin1Char(' ')) {
            if (started)
                args << current;
            current.clear();
            started = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = started = true;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        args << current;
    // %% is undone last, after quoting, so a literal %% inside quotes still becomes a single %.
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

QString keyValue(const QByteArray& entry, const QString& key)
{
    // The first line that starts with key= wins, and its value is everything after the '='. An
    // absent key gives an empty string.
    for (const QString& line : QString::fromUtf8(entry).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1);
    return {};
}

struct ProgramCase {
    const char* name;
    const char* program;
};

class LogOnEntryText : public testing::TestWithParam<ProgramCase> {};

TEST_P(LogOnEntryText, RunsThisProgramWithStartupWhateverItsPath)
{
    const QString program = QString::fromUtf8(GetParam().program);
    const QByteArray entry = autostartEntryText(program);
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    // Decoded as a desktop would decode it, Exec must give back exactly two arguments: the path
    // unchanged and "startup". This must hold even for paths with spaces, %, shell characters,
    // backslashes or non-ASCII text.
    EXPECT_EQ(execArguments(keyValue(entry, "Exec")), (QStringList{program, "startup"}));
    // TryExec is a plain string: only backslashes are escaped.
    EXPECT_EQ(keyValue(entry, "TryExec").replace(QStringLiteral("\\\\"), QStringLiteral("\\")),
              program);
    EXPECT_EQ(keyValue(entry, "Type"), "Application");
    EXPECT_EQ(keyValue(entry, "X-GNOME-Autostart-enabled"), "true");
    bool ok = false;
    const int delay = keyValue(entry, "X-GNOME-Autostart-Delay").toInt(&ok);
    // The delay must parse as an integer from 1 to 10.
    EXPECT_TRUE(ok && delay > 0 && delay <= 10) << "a short delay so the tray is up";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogOnEntryText,
    testing::Values(ProgramCase{"plain", "/usr/bin/pirupomemo"},
                    ProgramCase{"space", "/opt/my apps/bin/pirupomemo"},
                    ProgramCase{"percent", "/home/u/100%/pirupomemo"},
                    ProgramCase{"dollarQuoteBacktick", "/home/a$b/\"q\"/`x`/pirupomemo"},
                    ProgramCase{"backslash", "/home/u/back\\slash/pirupomemo"},
                    ProgramCase{"japanese", "/home/ユーザー/メモ/pirupomemo"}),
    [](const testing::TestParamInfo<ProgramCase>& p) { return std::string(p.param.name); });

TEST(LogOnEntry, APathWithALineBreakGivesNoEntry)
{
    // An empty program path also gives no entry.
    EXPECT_TRUE(autostartEntryText("/tmp/a\nb/pirupomemo").isEmpty());
    EXPECT_TRUE(autostartEntryText("").isEmpty());
    TempHome home;
    // configHome ends with a slash, which is chopped because autostartEntryPath takes the folder
    // without one.
    const QString path = autostartEntryPath(home.configHome().chopped(1));
    // The sync reports failure and leaves no file behind.
    EXPECT_FALSE(syncAutostartEntry(true, path, "/tmp/a\nb/pirupomemo"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(LogOnEntry, LivesInTheUsersAutostartFolder)
{
    EXPECT_EQ(autostartEntryPath("/home/u/.config"), "/home/u/.config/autostart/pirupomemo.desktop");
}

TEST(LogOnEntry, IsWrittenWhileOnKeptWhenRightRewrittenWhenMovedAndRemovedWhenOff)
{
    TempHome home;
    const QString path = autostartEntryPath(home.configHome().chopped(1));
    // The autostart folder is absent at the start, so the first sync must create it.
    ASSERT_FALSE(QFileInfo::exists(home.configHome() + "autostart"));

    ASSERT_TRUE(syncAutostartEntry(true, path, "/usr/bin/pirupomemo"));
    EXPECT_EQ(readFile(path), autostartEntryText("/usr/bin/pirupomemo"));

    // Right already: not rewritten (its time stays in the past).
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path);
        // setFileTime works only on an open file, hence the ReadWrite open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(syncAutostartEntry(true, path, "/usr/bin/pirupomemo"));
    // The times are compared in whole seconds.
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());

    // A different program path changes the text, so the file is rewritten.
    ASSERT_TRUE(syncAutostartEntry(true, path, "/opt/pm/bin/pirupomemo"));
    EXPECT_EQ(readFile(path), autostartEntryText("/opt/pm/bin/pirupomemo"));

    ASSERT_TRUE(syncAutostartEntry(false, path, "/opt/pm/bin/pirupomemo"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Removing an entry that is already gone still counts as success.
    EXPECT_TRUE(syncAutostartEntry(false, path, "/opt/pm/bin/pirupomemo")) << "nothing to remove";
}

TEST(LogOnEntry, AFolderThatCannotBeMadeIsReported)
{
    TempHome home;
    // A plain file named autostart stands where the folder would go, so the folder cannot be
    // created.
    writeFile(home.configHome() + "autostart", "a file where the folder should be");
    EXPECT_FALSE(syncAutostartEntry(true, autostartEntryPath(home.configHome().chopped(1)),
                                    "/usr/bin/pirupomemo"));
}

TEST(LogOnEntry, TheRunningProgramUsesTheXdgConfigHome)
{
    // These are static because QCoreApplication needs argc and argv to outlive it. The application
    // is built once per process and is required for applicationFilePath.
    static int argc = 1;
    static char name[] = "desktop-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    TempHome home;
    ASSERT_TRUE(syncLogOnStart(true));
    // The path comes from the temporary home, which shows that syncLogOnStart writes under that
    // config home.
    const QString path = home.configHome() + "autostart/pirupomemo.desktop";
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(execArguments(keyValue(readFile(path), "Exec")),
              (QStringList{QCoreApplication::applicationFilePath(), "startup"}));
    ASSERT_TRUE(syncLogOnStart(false));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// --- log-on entry against the desktop's own switch ---------------------------

enum class Entry { None, Ours, Hidden, GnomeOff, HiddenFalse, HiddenInAnAction };

// Variants of our own entry, as desktops alter it. GnomeOff puts spaces around '='.
// HiddenInAnAction sets Hidden=true only in a later action group, which must not count for the
// main entry.
QByteArray entryBytes(Entry e)
{
    const QByteArray ours = autostartEntryText("/usr/bin/pirupomemo");
    switch (e) {
    case Entry::None:
        return {};
    case Entry::Ours:
        return ours;
    case Entry::Hidden:
        return ours + "Hidden=true\n"; // what KDE and Xfce write
    case Entry::GnomeOff:
        return QByteArray(ours).replace("X-GNOME-Autostart-enabled=true",
                                        "X-GNOME-Autostart-enabled = false");
    case Entry::HiddenFalse:
        return ours + "Hidden=false\n";
    case Entry::HiddenInAnAction:
        return ours + "\n[Desktop Action new]\nName=New\nExec=pirupomemo --new\nHidden=true\n";
    }
    return {};
}

void putEntry(const QString& path, Entry e)
{
    // None deletes the file, so the next read finds no entry.
    if (e == Entry::None)
        QFile::remove(path);
    else
        writeFile(path, entryBytes(e));
}

// Absent means no file. Written means the file matches our fresh text. Untouched means the bytes
// are exactly what the desktop left.
enum class After { Absent, Written, Untouched };

struct LogOnChoiceCase {
    const char* name;
    Entry atStart;       // when the box was filled
    bool shows;          // what the box showed
    Entry meanwhile;     // what the desktop left before the save
    bool wanted;         // the box at the save
    After after;
};

class LogOnChoice : public testing::TestWithParam<LogOnChoiceCase> {};

// The test fills the box from the atStart entry, then swaps in what the desktop left meanwhile. It
// then applies the user's wanted state through followLogOnChoice, which must return that wanted
// state.
TEST_P(LogOnChoice, OnlyTheUsersChangeOfTheBoxTouchesTheEntry)
{
    const LogOnChoiceCase& c = GetParam();
    TempHome home;
    const QString path = autostartEntryPath(home.configHome().chopped(1));
    putEntry(path, c.atStart);
    // Only LogOnEntry::On ticks the box. Any other reading shows it unticked.
    const bool shown = readLogOnEntry(path) == LogOnEntry::On;
    EXPECT_EQ(shown, c.shows);

    putEntry(path, c.meanwhile);
    // The snapshot is taken after the desktop's change, so Untouched is compared with what the
    // desktop left.
    const QByteArray before = readFile(path);
    EXPECT_EQ(followLogOnChoice(shown, c.wanted, path, "/usr/bin/pirupomemo"), c.wanted);
    switch (c.after) {
    case After::Absent:
        EXPECT_FALSE(QFileInfo::exists(path));
        break;
    case After::Written:
        EXPECT_EQ(readFile(path), autostartEntryText("/usr/bin/pirupomemo"));
        EXPECT_EQ(readLogOnEntry(path), LogOnEntry::On);
        break;
    case After::Untouched:
        // When nothing was left meanwhile, Untouched means the file must still be absent.
        EXPECT_EQ(QFileInfo::exists(path), c.meanwhile != Entry::None);
        EXPECT_EQ(readFile(path), before);
        break;
    }
}

// When the box is saved as it showed, the entry is left as the desktop left it. In
// turnedOffWhileRunning, a Hidden entry stays Hidden, and in deletedWhileRunning the file is not
// recreated. Only a change of the box writes or removes the entry, and Hidden=false reads as on.
INSTANTIATE_TEST_SUITE_P(
    Table, LogOnChoice,
    testing::Values(
        LogOnChoiceCase{"neverTicked", Entry::None, false, Entry::None, false, After::Absent},
        LogOnChoiceCase{"ticked", Entry::None, false, Entry::None, true, After::Written},
        LogOnChoiceCase{"keptTicked", Entry::Ours, true, Entry::Ours, true, After::Untouched},
        LogOnChoiceCase{"unticked", Entry::Ours, true, Entry::Ours, false, After::Absent},
        LogOnChoiceCase{"turnedOffByTheDesktop", Entry::Hidden, false, Entry::Hidden, false, After::Untouched},
        LogOnChoiceCase{"turnedOffByGnome", Entry::GnomeOff, false, Entry::GnomeOff, false, After::Untouched},
        LogOnChoiceCase{"turnedOffWhileRunning", Entry::Ours, true, Entry::Hidden, true, After::Untouched},
        LogOnChoiceCase{"deletedByTheUser", Entry::None, false, Entry::None, false, After::Absent},
        LogOnChoiceCase{"deletedWhileRunning", Entry::Ours, true, Entry::None, true, After::Absent},
        LogOnChoiceCase{"tickedAgainAfterTurnedOff", Entry::Hidden, false, Entry::Hidden, true, After::Written},
        LogOnChoiceCase{"tickedAgainAfterGnomeOff", Entry::GnomeOff, false, Entry::GnomeOff, true, After::Written},
        LogOnChoiceCase{"hiddenFalseIsOn", Entry::HiddenFalse, true, Entry::HiddenFalse, true, After::Untouched},
        LogOnChoiceCase{"hiddenActionIsNotTheEntry", Entry::HiddenInAnAction, true, Entry::HiddenInAnAction, true, After::Untouched}),
    [](const testing::TestParamInfo<LogOnChoiceCase>& p) { return std::string(p.param.name); });

TEST(LogOnChoice, AnEntryThatCannotBeWrittenKeepsTheBoxAsItShowed)
{
    TempHome home;
    writeFile(home.configHome() + "autostart", "a file where the folder should be");
    const QString path = autostartEntryPath(home.configHome().chopped(1));
    // The write fails, so the result is the box as it showed (false), not the wanted true.
    EXPECT_FALSE(followLogOnChoice(false, true, path, "/usr/bin/pirupomemo"));
}

TEST(LogOnChoice, AnUnreadableEntryIsOff)
{
    // Root can read the file whatever its permissions, so the unreadable case cannot be set up.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    TempHome home;
    const QString path = autostartEntryPath(home.configHome().chopped(1));
    putEntry(path, Entry::Ours);
    // The file is left write-only for its owner, so it cannot be read and must be taken as turned
    // off.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    EXPECT_EQ(readLogOnEntry(path), LogOnEntry::TurnedOff);
}

// --- sample memos -----------------------------------------------------------

TEST(SampleMemos, BesideTheProgramFirstThenTheInstalledShareFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.path() + "/bin/";
    QDir().mkpath(bin);
    // With no memo folder beside the program, the result falls back to share/pirupomemo/memo/
    // beside the bin folder, ending in a slash.
    EXPECT_EQ(sampleMemoFolder(bin), root.path() + "/share/pirupomemo/memo/");
    QDir().mkpath(bin + "memo");
    // Once bin/memo exists it is preferred, and it is returned with a trailing slash.
    EXPECT_EQ(sampleMemoFolder(bin), bin + "memo/");
}

} // namespace
