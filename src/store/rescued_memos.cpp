/*
 * Keeps text that could not be saved as memo-named files in a folder of the data folder, and
 * brings it back later. keep makes that folder and writes a new file in it. restore recreates each
 * kept .txt file, in name order, as a new memo named from the file's last change, and removes the
 * kept file only after that. Ledger holds one copy per memo path for the session.
 */
#include "store/rescued_memos.h"

#include <QDir>
#include <QFileInfo>

using platform::FileOpError;
using platform::FileOps;
using platform::makeFolders;
using platform::readWholeFile;

namespace rescued {

QString folder(const QString& dataFolder)
{
    // The name is appended as is, so dataFolder must end with a separator.
    return dataFolder + QStringLiteral("rescued/");
}

memofile::WriteResult keep(FileOps& ops, const QString& dataFolder, const QByteArray& bytes,
                           const QDateTime& now, QString& keptPath)
{
    const QString target = folder(dataFolder);
    // The folder's name is durable before a text is kept in it.
    if (const FileOpError e = makeFolders(ops, target); e != FileOpError::None)
        return {e, QStringLiteral("フォルダの作成"), target};
    return memofile::createNewMemo(ops, target, now, bytes, keptPath);
}

QStringList restore(FileOps& ops, const QString& dataFolder, const QString& memoFolder)
{
    QStringList restored;
    const QDir dir(folder(dataFolder));
    // Nothing is moved unless both folders exist.
    if (!dir.exists() || !QFileInfo(memoFolder).isDir())
        return restored;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            continue;
        const QString kept = dir.filePath(name);
        QByteArray bytes;
        if (!readWholeFile(kept, bytes))
            continue;
        // Named by the time it was kept: it takes its place among the memos.
        const QDateTime when = QFileInfo(kept).lastModified();
        QString created;
        // A text that cannot be made a memo stays kept for a later start.
        if (!memofile::createNewMemo(ops, memoFolder, when, bytes, created).ok())
            continue;
        ops.remove(kept);
        restored << created;
    }
    return restored;
}

Ledger::Kept Ledger::keep(FileOps& ops, const QString& dataFolder, const QString& memoPath,
                          const QByteArray& bytes, const QDateTime& now)
{
    Kept kept;
    const auto known = copies_.find(memoPath);
    // A copy whose file still exists is rewritten, and first stays false; if the file is gone, a
    // new copy is made and takes its place in the map.
    if (known != copies_.end() && QFileInfo(known->second).isFile()) {
        kept.path = known->second;
        kept.result = memofile::writeMemo(ops, dataFolder, kept.path, bytes);
        return kept;
    }
    kept.result = rescued::keep(ops, dataFolder, bytes, now, kept.path);
    // Only a copy that was written is recorded, so after a failure the next call tries afresh.
    if (kept.result.ok()) {
        kept.first = true;
        copies_[memoPath] = kept.path;
    }
    return kept;
}

void Ledger::release(FileOps& ops, const QString& memoPath)
{
    const auto known = copies_.find(memoPath);
    if (known == copies_.end())
        return;
    ops.remove(known->second);
    copies_.erase(known);
}

} // namespace rescued
