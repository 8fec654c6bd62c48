#include "platform/file_ops.h"

#include <QFile>

#ifdef _WIN32
#  include <windows.h>
#  include <algorithm>
#  include <string>
#else
#  include <cerrno>
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <unistd.h>
#endif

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
    return QStringLiteral("ファイル操作のエラー");
}

namespace {

#ifndef _WIN32

FileOpError fromErrno(int e)
{
    switch (e) {
    case 0: return FileOpError::None;
    case EIO: return FileOpError::Io;
    case ENOSPC:
    case EDQUOT: return FileOpError::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return FileOpError::Access;
    case EEXIST: return FileOpError::Exists;
    case ENOENT:
    case ENOTDIR: return FileOpError::NotFound;
    default: return FileOpError::Other;
    }
}

FileOpError openWith(const QString& path, int flags, mode_t mode, FileOps::Handle& out)
{
    out = FileOps::invalidHandle;
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fromErrno(errno);
    out = fd;
    return FileOpError::None;
}

int fdOf(FileOps::Handle h) { return static_cast<int>(h); }

class PosixFileOps final : public FileOps {
public:
    FileOpError openExisting(const QString& path, Handle& out) override
    {
        return openWith(path, O_WRONLY, 0, out);
    }

    FileOpError createExclusive(const QString& path, Handle& out) override
    {
        return openWith(path, O_WRONLY | O_CREAT | O_EXCL, 0666, out);
    }

    FileOpError createTruncate(const QString& path, Handle& out) override
    {
        // Only the program's own files (the journal) are made this way; they may
        // hold memo text, so nobody else reads them.
        return openWith(path, O_WRONLY | O_CREAT | O_TRUNC, 0600, out);
    }

    FileOpError reserve(Handle h, std::int64_t size) override
    {
        if (size <= 0)
            return FileOpError::None;
        int r;
        do {
            r = ::posix_fallocate(fdOf(h), 0, static_cast<off_t>(size));
        } while (r == EINTR);
        // Reserving is a precaution: where the file system cannot do it the write
        // itself still reports a full disk.
        if (r == ENOSYS || r == EOPNOTSUPP)
            return FileOpError::None;
        return fromErrno(r);
    }

    FileOpError writeAt(Handle h, std::int64_t offset, const QByteArray& data) override
    {
        const char* p = data.constData();
        qsizetype left = data.size();
        bool partial = false;
        while (left > 0) {
            const ssize_t n = ::pwrite(fdOf(h), p, static_cast<size_t>(left),
                                       static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return partial || n == 0 ? FileOpError::ShortWrite : fromErrno(errno);
            partial = true;
            p += n;
            offset += n;
            left -= n;
        }
        return FileOpError::None;
    }

    FileOpError truncate(Handle h, std::int64_t size) override
    {
        int r;
        do {
            r = ::ftruncate(fdOf(h), static_cast<off_t>(size));
        } while (r < 0 && errno == EINTR);
        return r < 0 ? fromErrno(errno) : FileOpError::None;
    }

    FileOpError sync(Handle h) override
    {
        int r;
        do {
            r = ::fsync(fdOf(h));
        } while (r < 0 && errno == EINTR);
        return r < 0 ? fromErrno(errno) : FileOpError::None;
    }

    FileOpError close(Handle h) override
    {
        // On Linux the descriptor is gone even when close reports EINTR: never retry.
        if (::close(fdOf(h)) < 0 && errno != EINTR)
            return fromErrno(errno);
        return FileOpError::None;
    }

    FileOpError syncFolder(const QString& folder) override
    {
        Handle h;
        const FileOpError opened = openWith(folder, O_RDONLY | O_DIRECTORY, 0, h);
        if (opened != FileOpError::None)
            return opened;
        int r;
        do {
            r = ::fsync(fdOf(h));
        } while (r < 0 && errno == EINTR);
        const int syncErrno = errno;
        ::close(fdOf(h));
        // Some file systems cannot sync a directory (EINVAL); their metadata is
        // written in order anyway, so that is no failure.
        if (r < 0 && syncErrno != EINVAL)
            return fromErrno(syncErrno);
        return FileOpError::None;
    }

    FileOpError remove(const QString& path) override
    {
        if (::unlink(QFile::encodeName(path).constData()) < 0)
            return fromErrno(errno);
        return FileOpError::None;
    }

    FileOpError rename(const QString& from, const QString& to) override
    {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) < 0)
            return fromErrno(errno);
        return FileOpError::None;
    }
};

using RealFileOps = PosixFileOps;

#else // _WIN32

FileOpError fromLastError(DWORD e)
{
    switch (e) {
    case ERROR_SUCCESS: return FileOpError::None;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileOpError::NoSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return FileOpError::Access;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return FileOpError::Exists;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileOpError::NotFound;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE: return FileOpError::Io;
    default: return FileOpError::Other;
    }
}

FileOpError lastError() { return fromLastError(GetLastError()); }

HANDLE handleOf(FileOps::Handle h) { return reinterpret_cast<HANDLE>(h); }

std::wstring widePath(const QString& path) { return path.toStdWString(); }

FileOpError openWith(const QString& path, DWORD disposition, FileOps::Handle& out)
{
    out = FileOps::invalidHandle;
    // No sharing: nobody else writes a memo while it is being rewritten.
    const HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return lastError();
    out = reinterpret_cast<FileOps::Handle>(h);
    return FileOpError::None;
}

class Win32FileOps final : public FileOps {
public:
    FileOpError openExisting(const QString& path, Handle& out) override
    {
        return openWith(path, OPEN_EXISTING, out);
    }

    FileOpError createExclusive(const QString& path, Handle& out) override
    {
        return openWith(path, CREATE_NEW, out);
    }

    FileOpError createTruncate(const QString& path, Handle& out) override
    {
        return openWith(path, CREATE_ALWAYS, out);
    }

    FileOpError reserve(Handle h, std::int64_t size) override
    {
        FILE_ALLOCATION_INFO info{};
        info.AllocationSize.QuadPart = size;
        if (!SetFileInformationByHandle(handleOf(h), FileAllocationInfo, &info, sizeof info)) {
            const DWORD e = GetLastError();
            if (e == ERROR_INVALID_PARAMETER || e == ERROR_NOT_SUPPORTED)
                return FileOpError::None;
            return fromLastError(e);
        }
        return FileOpError::None;
    }

    FileOpError writeAt(Handle h, std::int64_t offset, const QByteArray& data) override
    {
        const char* p = data.constData();
        qsizetype left = data.size();
        bool partial = false;
        while (left > 0) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 30));
            DWORD written = 0;
            if (!WriteFile(handleOf(h), p, chunk, &written, &at))
                return partial ? FileOpError::ShortWrite : lastError();
            if (written == 0)
                return FileOpError::ShortWrite;
            partial = true;
            p += written;
            offset += written;
            left -= written;
        }
        return FileOpError::None;
    }

    FileOpError truncate(Handle h, std::int64_t size) override
    {
        FILE_END_OF_FILE_INFO info{};
        info.EndOfFile.QuadPart = size;
        if (!SetFileInformationByHandle(handleOf(h), FileEndOfFileInfo, &info, sizeof info))
            return lastError();
        return FileOpError::None;
    }

    FileOpError sync(Handle h) override
    {
        return FlushFileBuffers(handleOf(h)) ? FileOpError::None : lastError();
    }

    FileOpError close(Handle h) override
    {
        return CloseHandle(handleOf(h)) ? FileOpError::None : lastError();
    }

    FileOpError syncFolder(const QString&) override
    {
        // NTFS journals its metadata, and a folder cannot be flushed without
        // backup rights; the flushed file and MOVEFILE_WRITE_THROUGH suffice.
        return FileOpError::None;
    }

    FileOpError remove(const QString& path) override
    {
        return DeleteFileW(widePath(path).c_str()) ? FileOpError::None : lastError();
    }

    FileOpError rename(const QString& from, const QString& to) override
    {
        return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
            ? FileOpError::None
            : lastError();
    }
};

using RealFileOps = Win32FileOps;

#endif

} // namespace

FileOps& realFileOps()
{
    static RealFileOps ops;
    return ops;
}

bool readWholeFile(const QString& path, QByteArray& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}
