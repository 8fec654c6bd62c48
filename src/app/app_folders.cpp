#include "app/app_folders.h"

#include "app/sample_memos.h"
#include "platform/file_times.h"
#include "platform/platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

AppFolders prepareAppFolders(const PlatformServices& platform, const QString& exeFolder)
{
    AppFolders f = folderLayout(platform.osMajorVersion(), exeFolder, platform.appDataFolder(),
                                platform.documentsFolder());
    if (platform.osMajorVersion() <= 5)
        return f;
    QDir().mkpath(f.dataFolder);
    const QString memoFolder = f.defaultMemoFolder.chopped(1);
    if (!QFileInfo::exists(memoFolder)) {
        // Only a new memo folder is filled: a user who deleted every memo keeps it empty.
        if (QDir().mkpath(memoFolder))
            copyFolderFiles(sampleMemoFolder(exeFolder), f.defaultMemoFolder);
    }
    return f;
}

void copyFolderFiles(const QString& source, const QString& target)
{
    const QDir dir(source);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        const QString destination = target + file.fileName();
        QFile::remove(destination);
        if (QFile::copy(file.absoluteFilePath(), destination))
            filetimes::alignUpdatedToCreated(destination);
    }
}
