#include "app/app_folders.h"
#include "platform/platform_services.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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

} // namespace
