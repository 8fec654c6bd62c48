/*
 * Japanese messages for each FileOpError, reads that go through openRegularFile so a pipe never
 * blocks, and makeFolders. makeFolders walks up from the target to the first folder that exists,
 * then makes and syncs the missing ones from the top down.
 */
#include "platform/file_ops.h"
#include "platform/file_times.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace platform {

QString describe(FileOpError e)
{
    switch (e) {
    case FileOpError::None: return QStringLiteral("成功");
    case FileOpError::Io: return QStringLiteral("読み書きのエラー");
    case FileOpError::NoSpace: return QStringLiteral("ディスクの空きが足りません");
    case FileOpError::Access: return QStringLiteral("書き込みが許可されていません");
    case FileOpError::Exists: return QStringLiteral("同じ名前のファイルがあります");
    case FileOpError::NotFound: return QStringLiteral("ファイルまたはフォルダがありません");
    case FileOpError::ShortWrite: return QStringLiteral("書き込みが途中で止まりました");
    case FileOpError::Other: break;
    }
    // Other, and any value outside the enum, falls back to the generic message.
    return QStringLiteral("ファイル操作のエラー");
}


bool readWholeFile(const QString& path, QByteArray& out)
{
    return readRegularFile(path, out);
}

bool FileOps::readRegular(const QString& path, qint64 maxBytes, QByteArray& out)
{
    // A negative limit reads the whole file. A limit of 0 still opens the file but reads nothing.
    if (maxBytes < 0)
        return readRegularFile(path, out);
    QFile file;
    if (!openRegularFile(file, path))
        return false;
    out = file.read(maxBytes);
    // A file smaller than maxBytes is no error; only a device error makes this fail.
    return file.error() == QFileDevice::NoError;
}

bool FileOps::readTimes(const QString& path, std::uint64_t& created, std::uint64_t& updated)
{
    return filetimes::readFileTimes(path, created, updated);
}

bool FileOps::exists(const QString& path)
{
    return QFileInfo::exists(path);
}

qint64 FileOps::fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

FileOpError makeFolders(FileOps& ops, const QString& folder)
{
    // A relative path resolves against the working directory, and cleanPath removes a trailing '/'
    // and any '..' so the walk up ends at the root.
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The missing folders, deepest first.
    QStringList missing;
    for (QString at = target; !QFileInfo(at).isDir();) {
        if (QFileInfo::exists(at) || QFileInfo(at).isSymLink())
            return FileOpError::Exists;   // a file or a dangling link in the way
        missing << at;
        const QString parent = QFileInfo(at).path();
        // At the root, QFileInfo::path() returns the path itself, so reaching the root without
        // meeting a folder ends the walk.
        if (parent == at)
            return FileOpError::NotFound;
        at = parent;
    }
    // For /a/b/c with only /a present, missing holds [/a/b/c, /a/b], and the reverse walk makes
    // /a/b before /a/b/c.
    for (auto it = missing.crbegin(); it != missing.crend(); ++it) {
        FileOpError e = ops.makeFolder(*it);
        // Another process may make it meanwhile; a folder is all that is needed.
        if (e == FileOpError::Exists && QFileInfo(*it).isDir() && !QFileInfo(*it).isSymLink())
            continue;
        if (e != FileOpError::None)
            return e;
        if ((e = ops.syncFolder(QFileInfo(*it).path())) != FileOpError::None)
            return e;
    }
    return FileOpError::None;
}

} // namespace platform
