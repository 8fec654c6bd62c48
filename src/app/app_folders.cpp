#include "app/app_folders.h"

#include "app/sample_memos.h"
#include "platform/file_times.h"
#include "platform/platform_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::AppFolders;
using platform::FileOpError;
using platform::FileOps;
using platform::PlatformServices;
using platform::folderLayout;
using platform::makeFolders;
using platform::readWholeFile;

namespace app {

AppFolders prepareAppFolders(const PlatformServices& platform, const QString& exeFolder,
                             FileOps& ops)
{
    AppFolders f = folderLayout(platform.osMajorVersion(), exeFolder, platform.appDataFolder(),
                                platform.documentsFolder());
    if (platform.osMajorVersion() <= 5)
        return f;
    // Each new folder's name is synced in its parent before anything is kept
    // in it: a journal synced in a data folder whose own name a power cut
    // took away would be lost with it.
    makeFolders(ops, f.dataFolder);
    const QString memoFolder = f.defaultMemoFolder.chopped(1);
    if (!QFileInfo::exists(memoFolder)) {
        // Only a new memo folder is filled: a user who deleted every memo keeps it empty.
        if (makeFolders(ops, memoFolder) == FileOpError::None)
            copyFolderFiles(sampleMemoFolder(exeFolder), f.defaultMemoFolder, ops);
    }
    return f;
}

void copyFolderFiles(const QString& source, const QString& target, FileOps& ops)
{
    const QDir dir(source);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    bool copied = false;
    for (const QFileInfo& file : files) {
        QByteArray bytes;
        if (!readWholeFile(file.absoluteFilePath(), bytes))
            continue;
        const QString destination = target + file.fileName();
        ops.remove(destination);
        FileOps::Handle h = FileOps::invalidHandle;
        if (ops.createExclusive(destination, h) != FileOpError::None)
            continue;
        const bool written = ops.writeAt(h, 0, bytes) == FileOpError::None &&
                             ops.sync(h) == FileOpError::None;
        if (ops.close(h) == FileOpError::None && written) {
            filetimes::alignUpdatedToCreated(destination);
            copied = true;
        } else {
            ops.remove(destination);   // half a sample helps nobody
        }
    }
    if (copied)
        ops.syncFolder(target);
}

} // namespace app
