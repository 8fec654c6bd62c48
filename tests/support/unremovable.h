#pragma once
// Files that this user cannot clear away, and files of another user, made the
// way each is possible for whoever runs the tests.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Root can hand a file to another user; an ordinary user cannot.
inline bool canGiveFilesAway()
{
    return ::geteuid() == 0;
}

// Sets or clears the immutable attribute (root ignores permission bits).
inline bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Makes the folder `path` (holding a file) impossible to remove, or possible
// again. Root ignores permission bits, so it takes the immutable attribute;
// anyone else, a folder whose entries cannot be removed. False where neither
// can be had.
inline bool setUnremovable(const QString& path, bool on)
{
    if (::geteuid() != 0)
        return ::chmod(QFile::encodeName(path).constData(), on ? 0500 : 0700) == 0;
    return setImmutable(path, on);
}
