#pragma once
#include "platform/file_ops.h"
#include "platform/known_folders.h"

class PlatformServices;

// Resolves the folders and prepares them: creates the data folders and, the
// first time the default memo folder is made, fills it with the sample memos
// from "memo/" beside the executable. Failures here are left for the memo
// folder check to report.
AppFolders prepareAppFolders(const PlatformServices& platform, const QString& exeFolder,
                             FileOps& ops = realFileOps());

// Copies every plain file (not sub-folders) of `source` into `target`,
// replacing files of the same name, writing through `ops`. Both end with "/".
void copyFolderFiles(const QString& source, const QString& target, FileOps& ops = realFileOps());
