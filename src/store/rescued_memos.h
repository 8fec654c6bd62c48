#pragma once
// Text that could not be written to its memo (a read-only file, a vanished
// folder, a full disk) is kept in the data folder instead of only on screen;
// the next start puts it back into the memo folder as new memos.

#include "platform/file_ops.h"
#include "store/memo_file.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>

namespace rescued {

// Where kept texts wait: a folder of the data folder.
QString folder(const QString& dataFolder);

// Keeps `bytes` (a memo file's image) as a new file in folder(dataFolder),
// named like a new memo from `now`; `keptPath` is where it went.
memofile::WriteResult keep(platform::FileOps& ops, const QString& dataFolder,
                           const QByteArray& bytes, const QDateTime& now, QString& keptPath);

// Moves every kept text into `memoFolder` as a new memo of its own (never over
// an existing file) and drops it from the data folder once it is there.
// Returns the new memos' paths; texts that cannot be moved now stay for later.
QStringList restore(platform::FileOps& ops, const QString& dataFolder, const QString& memoFolder);

// The copies kept during a session, one per memo (the blank sheet's under an
// empty path): a later failure rewrites the same copy instead of adding one,
// and a save that then succeeds drops it, so the next start brings back only
// text that is nowhere else.
class Ledger {
public:
    struct Kept {
        memofile::WriteResult result;
        QString path;        // the copy
        bool first = false;  // a new copy: the user has not been told of it yet
    };
    Kept keep(platform::FileOps& ops, const QString& dataFolder, const QString& memoPath,
              const QByteArray& bytes, const QDateTime& now);
    // `memoPath` now holds the sheet's text, copy included.
    void release(platform::FileOps& ops, const QString& memoPath);
    // The sheets show their files again: every copy stays for the next start.
    void forgetAll() { copies_.clear(); }

private:
    std::map<QString, QString> copies_;   // memo path -> its copy
};

} // namespace rescued
