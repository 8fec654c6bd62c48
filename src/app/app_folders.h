#pragma once
#include "platform/file_ops.h"
#include "platform/known_folders.h"

namespace platform { class PlatformServices; }

namespace app {

// Resolves the folders and prepares them: creates the data folders and, the
// first time the default memo folder is made, fills it with the sample memos
// from "memo/" beside the executable. Failures here are left for the memo
// folder check to report.
platform::AppFolders prepareAppFolders(const platform::PlatformServices& platform,
                                       const QString& exeFolder,
                                       platform::FileOps& ops = platform::realFileOps());

// Copies every plain file (not sub-folders) of `source` into `target`,
// replacing files of the same name, writing through `ops`. Both end with "/".
void copyFolderFiles(const QString& source, const QString& target,
                     platform::FileOps& ops = platform::realFileOps());

} // namespace app
