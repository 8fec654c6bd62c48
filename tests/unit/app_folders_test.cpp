#include "app/app_folders.h"
#include "platform/platform_services.h"
#include "support/faulty_file_ops.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using app::prepareAppFolders;
using platform::AppFolders;
using platform::PlatformServices;
using platform::folderLayout;
using platform::makePlatformServices;

namespace {

TEST(FolderLayout, ModernSystemsUseThePerUserFolders)
{
    const AppFolders f = folderLayout(6, "/opt/pm/", "/home/u/.config/", "/home/u/Documents/");
    EXPECT_EQ(f.dataFolder, "/home/u/.config/Fernquill/pirupomemo/");
    EXPECT_EQ(f.defaultMemoFolder, "/home/u/Documents/pirupomemo/");
    EXPECT_EQ(f.exeFolder, "/opt/pm/");
}

TEST(FolderLayout, OldSystemsKeepEverythingBesideTheExecutable)
{
    const AppFolders f = folderLayout(5, "/opt/pm/", "/home/u/.config/", "/home/u/Documents/");
    EXPECT_EQ(f.dataFolder, "/opt/pm/");
    EXPECT_EQ(f.appDataFolder, "/opt/pm/");
    EXPECT_EQ(f.documentsFolder, "/opt/pm/");
    EXPECT_EQ(f.defaultMemoFolder, "/opt/pm/memo/");
}

class FirstRun : public testing::Test {
protected:
    TempHome home;
    std::unique_ptr<PlatformServices> platform = makePlatformServices();
    QString exe = home.root() + QStringLiteral("/app/");
    void SetUp() override
    {
        writeFile(exe + "memo/a.TXT", "first");
        writeFile(exe + "memo/b.TXT", "second");
        QDir().mkpath(exe + "memo/sub");
    }
};

TEST_F(FirstRun, CreatesTheFoldersAndCopiesTheSampleMemosOnce)
{
    const AppFolders f = prepareAppFolders(*platform, exe);
    EXPECT_EQ(f.dataFolder, home.dataFolder());
    EXPECT_EQ(f.defaultMemoFolder, home.memoFolder());
    EXPECT_TRUE(QFileInfo(home.dataFolder()).isDir());
    EXPECT_EQ(readFile(home.memoFolder() + "a.TXT"), "first");
    EXPECT_EQ(readFile(home.memoFolder() + "b.TXT"), "second");
    EXPECT_FALSE(QFileInfo::exists(home.memoFolder() + "sub"));

    // A user who deleted every memo keeps an empty folder.
    QFile::remove(home.memoFolder() + "a.TXT");
    QFile::remove(home.memoFolder() + "b.TXT");
    prepareAppFolders(*platform, exe);
    EXPECT_TRUE(QDir(home.memoFolder()).isEmpty());
}

TEST_F(FirstRun, MissingSampleFolderLeavesAnEmptyMemoFolder)
{
    QDir(exe + "memo").removeRecursively();
    prepareAppFolders(*platform, exe);
    EXPECT_TRUE(QFileInfo(home.memoFolder()).isDir());
    EXPECT_TRUE(QDir(home.memoFolder()).isEmpty());
}

// Each folder made is synced in its parent right after, before anything is
// kept in it: otherwise a power cut can take the folder's name, and with it a
// journal or a memo synced inside. `trace` is FaultyFileOps::trace().
void expectEachFolderSyncedInItsParent(const std::vector<std::string>& trace,
                                       const QStringList& folders)
{
    QStringList made;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const QString call = QString::fromStdString(trace[i]);
        if (!call.startsWith("makeFolder "))
            continue;
        const QString folder = call.mid(11);
        made << QDir::cleanPath(folder);
        ASSERT_LT(i + 1, trace.size()) << "nothing after making " << folder.toStdString();
        EXPECT_EQ(QString::fromStdString(trace[i + 1]),
                  "syncFolder " + QFileInfo(QDir::cleanPath(folder)).path())
            << "after making " << folder.toStdString();
    }
    for (const QString& folder : folders)
        EXPECT_TRUE(made.contains(QDir::cleanPath(folder)))
            << folder.toStdString() << " was not made through the file layer";
}

TEST_F(FirstRun, EachFolderMadeIsSyncedInItsParentBeforeItIsUsed)
{
    // A user's first run: neither the data folder nor its parent, nor the
    // documents folder, is there yet.
    ASSERT_TRUE(QDir(home.configHome() + "Fernquill").removeRecursively());
    ASSERT_TRUE(QDir(home.documents()).removeRecursively());
    FaultyFileOps ops;
    const AppFolders f = prepareAppFolders(*platform, exe, ops);
    ASSERT_TRUE(QFileInfo(f.dataFolder).isDir());
    ASSERT_TRUE(QFileInfo(home.memoFolder() + "a.TXT").isFile());
    expectEachFolderSyncedInItsParent(
        ops.trace(), {home.configHome() + "Fernquill", f.dataFolder, home.documents(),
                      f.defaultMemoFolder});
    // The sample memos are synced, and so are their names in the new folder.
    const auto& trace = ops.trace();
    EXPECT_EQ(QString::fromStdString(trace.back()),
              "syncFolder " + f.defaultMemoFolder);
}

} // namespace
