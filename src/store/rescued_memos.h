#pragma once
// Text that could not be written to its memo (a read-only file, a vanished
// folder, a full disk) is kept in the data folder instead of only on screen;
// the next start puts it back into the memo folder as new memos.

#include "platform/file_ops.h"
#include "store/memo_file.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rescued {

// Where kept texts wait: a folder of the data folder.
QString folder(const QString& dataFolder);

// Keeps `bytes` (a memo file's image) as a new file in folder(dataFolder),
// named like a new memo from `now`; `keptPath` is where it went.
memofile::WriteResult keep(FileOps& ops, const QString& dataFolder, const QByteArray& bytes,
                           const QDateTime& now, QString& keptPath);

// Moves every kept text into `memoFolder` as a new memo of its own (never over
// an existing file) and drops it from the data folder once it is there.
// Returns the new memos' paths; texts that cannot be moved now stay for later.
QStringList restore(FileOps& ops, const QString& dataFolder, const QString& memoFolder);

} // namespace rescued
