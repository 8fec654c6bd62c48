/*
 * Picks the folder set by OS major version. Version 5 or older keeps everything, including a memo
 * subfolder, beside the executable; newer versions put settings under application data and memos
 * under documents.
 */
#include "platform/known_folders.h"

namespace platform {

AppFolders folderLayout(int osMajorVersion, const QString& exeFolder, const QString& appDataFolder,
                        const QString& documentsFolder)
{
    AppFolders f;
    f.exeFolder = exeFolder;
    if (osMajorVersion <= 5) {
        f.appDataFolder = exeFolder;
        f.documentsFolder = exeFolder;
        f.dataFolder = exeFolder;
        f.defaultMemoFolder = exeFolder + QStringLiteral("memo/");
    } else {
        f.appDataFolder = appDataFolder;
        f.documentsFolder = documentsFolder;
        f.dataFolder = appDataFolder + QStringLiteral("Fernquill/pirupomemo/");
        f.defaultMemoFolder = documentsFolder + QStringLiteral("pirupomemo/");
    }
    return f;
}

} // namespace platform
