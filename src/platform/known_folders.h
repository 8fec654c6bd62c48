#pragma once
#include <QString>

namespace platform {

// Where the program keeps its settings and memos. Every folder text ends with "/".
struct AppFolders {
    QString exeFolder;
    QString appDataFolder;
    QString documentsFolder;
    QString dataFolder;
    QString defaultMemoFolder;
};

// The layout by operating-system major version: 5 or less keeps everything
// beside the executable; 6 or more uses the per-user folders.
AppFolders folderLayout(int osMajorVersion, const QString& exeFolder, const QString& appDataFolder,
                        const QString& documentsFolder);

} // namespace platform
