#include "platform/platform_services.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(DesktopServices, TrashingWorksWhenTheDataFolderDoesNotExistYet)
{
    TempHome home;
    const QString data = home.root() + QStringLiteral("/data");
    QDir(data).removeRecursively();
    const QString memo = home.memoFolder() + QStringLiteral("200001010000000.TXT");
    writeFile(memo, "text");
    QTemporaryDir work;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(work.path());

    auto services = makePlatformServices();
    EXPECT_TRUE(services->moveToTrash(memo));
    QDir::setCurrent(oldCwd);
    EXPECT_FALSE(QFileInfo::exists(memo));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Trash/files/200001010000000.TXT")).isFile());
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << "nothing lands beside the working directory";
}

TEST(DesktopServices, AMissingFileIsNotTrashed)
{
    TempHome home;
    auto services = makePlatformServices();
    EXPECT_FALSE(services->moveToTrash(home.memoFolder() + QStringLiteral("gone.TXT")));
}
