/*
 * Tests the desktop move-to-trash service in three situations: a data folder that does not exist
 * yet, a file that is not there, and a trash that cannot be made. The first and third tests switch
 * the working directory to an empty temporary folder around the call, so they can check that
 * nothing was put beside it. The old working directory comes back right after the call, before any
 * check.
 */
#include "platform/platform_services.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using platform::makePlatformServices;

TEST(DesktopServices, TrashingWorksWhenTheDataFolderDoesNotExistYet)
{
    TempHome home;
    const QString data = home.root() + QStringLiteral("/data");
    // Removing the data folder means the service has to create the whole trash path itself.
    QDir(data).removeRecursively();
    const QString memo = home.memoFolder() + QStringLiteral("200001010000000.TXT");
    writeFile(memo, "text");
    QTemporaryDir work;
    const QString oldCwd = QDir::currentPath();
    // An empty working directory lets the last check prove that the move went into the trash and
    // not beside the working directory.
    QDir::setCurrent(work.path());

    auto services = makePlatformServices();
    EXPECT_TRUE(services->moveToTrash(memo));
    QDir::setCurrent(oldCwd);
    EXPECT_FALSE(QFileInfo::exists(memo));
    // The memo is expected under the removed data folder, in Trash/files, with its name unchanged.
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Trash/files/200001010000000.TXT")).isFile());
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << "nothing lands beside the working directory";
}

TEST(DesktopServices, AMissingFileIsNotTrashed)
{
    TempHome home;
    auto services = makePlatformServices();
    EXPECT_FALSE(services->moveToTrash(home.memoFolder() + QStringLiteral("gone.TXT")));
}

// Where no trash can be made, Qt may move the file into a "files" folder
// beside the working directory and call that success: the memo comes back.
TEST(DesktopServices, AMoveThatLandsOutsideATrashIsUndone)
{
    TempHome home;
    const QString memo = home.memoFolder() + QStringLiteral("200001010000000.TXT");
    writeFile(memo, "text");
    // An ordinary file where a folder would be means no XDG data path beneath it can ever be
    // created.
    const QString blocker = home.root() + QStringLiteral("/not-a-folder");
    writeFile(blocker, "x");
    // The old value is saved so the environment can be restored after the call, whatever the
    // result.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/data")));
    QTemporaryDir work;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(work.path());

    auto services = makePlatformServices();
    const bool trashed = services->moveToTrash(memo);
    QDir::setCurrent(oldCwd);
    qputenv("XDG_DATA_HOME", oldData);
    EXPECT_FALSE(trashed);
    EXPECT_EQ(readFile(memo), "text");
    EXPECT_FALSE(QFileInfo::exists(work.path() + QStringLiteral("/files/200001010000000.TXT")));
}
