// The real file system on POSIX systems.
#include "platform/file_ops.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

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

bool isRegular(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool clearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Opens without blocking (O_NONBLOCK among `flags`), then keeps only a plain
// file, in blocking mode again for its writes.
FileOpError openRegular(const QString& path, int flags, mode_t mode, FileOps::Handle& out)
{
    const FileOpError e = openWith(path, flags, mode, out);
    if (e != FileOpError::None)
        return e;
    if (!isRegular(fdOf(out)) || !clearNonBlocking(fdOf(out))) {
        ::close(fdOf(out));
        out = FileOps::invalidHandle;
        return FileOpError::Other;
    }
    return FileOpError::None;
}

class PosixFileOps final : public FileOps {
public:
    FileOpError openExisting(const QString& path, Handle& out) override
    {
        // Non-blocking, so a pipe put where a memo was cannot hold the program.
        return openRegular(path, O_WRONLY | O_NONBLOCK, 0, out);
    }

    FileOpError createExclusive(const QString& path, Handle& out) override
    {
        return openWith(path, O_WRONLY | O_CREAT | O_EXCL, 0666, out);
    }

    FileOpError createTemporary(const QString& path, Handle& out) override
    {
        // A pipe left under the name would hold a blocking open until a reader
        // came; a link would send the text wherever it points. Whatever is there
        // goes (unlink removes a link or pipe itself, never what it names), and
        // the new file is made exclusively, so it is a plain file of our own.
        const QByteArray native = QFile::encodeName(path);
        if (::unlink(native.constData()) < 0 && errno != ENOENT) {
            out = invalidHandle;
            return fromErrno(errno == EISDIR ? EEXIST : errno);
        }
        // These files may hold memo text: nobody else reads them.
        return openRegular(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0600, out);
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

    FileOpError makeFolder(const QString& path) override
    {
        int r;
        do {
            r = ::mkdir(QFile::encodeName(path).constData(), 0777);
        } while (r < 0 && errno == EINTR);
        return r < 0 ? fromErrno(errno) : FileOpError::None;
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


} // namespace

bool openRegularFile(QFile& file, const QString& path)
{
    FileOps::Handle h = FileOps::invalidHandle;
    if (openWith(path, O_RDONLY | O_NONBLOCK, 0, h) != FileOpError::None)
        return false;
    const int fd = fdOf(h);
    if (!isRegular(fd) || !clearNonBlocking(fd)) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

FileOps& realFileOps()
{
    static PosixFileOps ops;
    return ops;
}

} // namespace platform
