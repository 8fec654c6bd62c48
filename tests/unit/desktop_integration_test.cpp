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

namespace {

// --- command line -----------------------------------------------------------

struct ArgsCase {
    const char* name;
    QStringList args;
    bool exits;
    const char* mustPrint;
};

class CommandLine : public testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, AnswersHelpAndVersionAndLetsEverythingElseRun)
{
    const ArgsCase& c = GetParam();
    const CommandLineRequest r = parseCommandLine(QStringList{"pirupomemo"} + c.args);
    EXPECT_EQ(r.action == CommandLineRequest::Action::PrintAndExit, c.exits);
    if (c.exits) {
        EXPECT_TRUE(r.text.contains(QString::fromUtf8(c.mustPrint))) << r.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    testing::Values(
        ArgsCase{"nothing", {}, false, ""},
        ArgsCase{"logOn", {"startup"}, false, ""},
        ArgsCase{"longVersion", {"--version"}, true, "pirupomemo " PIRUPO_PROJECT_VERSION "\n"},
        ArgsCase{"shortVersion", {"-v"}, true, "pirupomemo " PIRUPO_PROJECT_VERSION "\n"},
        ArgsCase{"versionAfterLogOn", {"startup", "--version"}, true, "pirupomemo"},
        ArgsCase{"longHelp", {"--help"}, true, "startup"},
        ArgsCase{"shortHelp", {"-h"}, true, "--version"},
        // The toolkit's own options hold the letters v and h: they still run.
        ArgsCase{"toolkitReverse", {"-reverse"}, false, ""},
        ArgsCase{"toolkitStyleSheet", {"-stylesheet", "a.qss"}, false, ""},
        ArgsCase{"toolkitPlatform", {"-platform", "wayland"}, false, ""},
        ArgsCase{"unknownOption", {"--no-such-option"}, false, ""}),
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
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

QString keyValue(const QByteArray& entry, const QString& key)
{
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
    EXPECT_EQ(execArguments(keyValue(entry, "Exec")), (QStringList{program, "startup"}));
    // TryExec is a plain string: only backslashes are escaped.
    EXPECT_EQ(keyValue(entry, "TryExec").replace(QStringLiteral("\\\\"), QStringLiteral("\\")),
              program);
    EXPECT_EQ(keyValue(entry, "Type"), "Application");
    EXPECT_EQ(keyValue(entry, "X-GNOME-Autostart-enabled"), "true");
    bool ok = false;
    const int delay = keyValue(entry, "X-GNOME-Autostart-Delay").toInt(&ok);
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
    EXPECT_TRUE(autostartEntryText("/tmp/a\nb/pirupomemo").isEmpty());
    EXPECT_TRUE(autostartEntryText("").isEmpty());
    TempHome home;
    const QString path = autostartEntryPath(home.configHome().chopped(1));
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
    ASSERT_FALSE(QFileInfo::exists(home.configHome() + "autostart"));

    ASSERT_TRUE(syncAutostartEntry(true, path, "/usr/bin/pirupomemo"));
    EXPECT_EQ(readFile(path), autostartEntryText("/usr/bin/pirupomemo"));

    // Right already: not rewritten (its time stays in the past).
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(syncAutostartEntry(true, path, "/usr/bin/pirupomemo"));
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());

    ASSERT_TRUE(syncAutostartEntry(true, path, "/opt/pm/bin/pirupomemo"));
    EXPECT_EQ(readFile(path), autostartEntryText("/opt/pm/bin/pirupomemo"));

    ASSERT_TRUE(syncAutostartEntry(false, path, "/opt/pm/bin/pirupomemo"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(syncAutostartEntry(false, path, "/opt/pm/bin/pirupomemo")) << "nothing to remove";
}

TEST(LogOnEntry, AFolderThatCannotBeMadeIsReported)
{
    TempHome home;
    writeFile(home.configHome() + "autostart", "a file where the folder should be");
    EXPECT_FALSE(syncAutostartEntry(true, autostartEntryPath(home.configHome().chopped(1)),
                                    "/usr/bin/pirupomemo"));
}

TEST(LogOnEntry, TheRunningProgramUsesTheXdgConfigHome)
{
    static int argc = 1;
    static char name[] = "desktop-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    TempHome home;
    ASSERT_TRUE(syncLogOnStart(true));
    const QString path = home.configHome() + "autostart/pirupomemo.desktop";
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(execArguments(keyValue(readFile(path), "Exec")),
              (QStringList{QCoreApplication::applicationFilePath(), "startup"}));
    ASSERT_TRUE(syncLogOnStart(false));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// --- sample memos -----------------------------------------------------------

TEST(SampleMemos, BesideTheProgramFirstThenTheInstalledShareFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.path() + "/bin/";
    QDir().mkpath(bin);
    EXPECT_EQ(sampleMemoFolder(bin), root.path() + "/share/pirupomemo/memo/");
    QDir().mkpath(bin + "memo");
    EXPECT_EQ(sampleMemoFolder(bin), bin + "memo/");
}

} // namespace
