#include "store/rescued_memos.h"

#include <QDir>
#include <QFileInfo>

namespace rescued {

QString folder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("rescued/");
}

memofile::WriteResult keep(FileOps& ops, const QString& dataFolder, const QByteArray& bytes,
                           const QDateTime& now, QString& keptPath)
{
    const QString target = folder(dataFolder);
    if (!QDir().mkpath(target))
        return {FileOpError::NotFound, QStringLiteral("mkdir"), target};
    return memofile::createNewMemo(ops, target, now, bytes, keptPath);
}

QStringList restore(FileOps& ops, const QString& dataFolder, const QString& memoFolder)
{
    QStringList restored;
    const QDir dir(folder(dataFolder));
    if (!dir.exists() || !QFileInfo(memoFolder).isDir())
        return restored;
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QString kept = dir.filePath(name);
        QByteArray bytes;
        if (!readWholeFile(kept, bytes))
            continue;
        // Named by the time it was kept: it takes its place among the memos.
        const QDateTime when = QFileInfo(kept).lastModified();
        QString created;
        if (!memofile::createNewMemo(ops, memoFolder, when, bytes, created).ok())
            continue;
        ops.remove(kept);
        restored << created;
    }
    return restored;
}

} // namespace rescued
