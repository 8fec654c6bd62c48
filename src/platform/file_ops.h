#pragma once
// Every byte the program writes to disk goes through FileOps, so tests can make
// any single operation fail (EIO, ENOSPC, EACCES, a short write) and check what
// is left on disk.

#include <QByteArray>
#include <QString>
#include <cstdint>

class QFile;

enum class FileOpError { None, Io, NoSpace, Access, Exists, NotFound, ShortWrite, Other };

QString describe(FileOpError e);

class FileOps {
public:
    using Handle = std::intptr_t;
    static constexpr Handle invalidHandle = -1;

    virtual ~FileOps() = default;

    // Opens an existing file for writing without truncating it.
    virtual FileOpError openExisting(const QString& path, Handle& out) = 0;
    // Creates a new file; fails with Exists when one is already there.
    virtual FileOpError createExclusive(const QString& path, Handle& out) = 0;
    // Creates or truncates (for files the program alone owns, like the journal).
    virtual FileOpError createTruncate(const QString& path, Handle& out) = 0;
    // Reserves space up to `size` bytes, so a grown rewrite cannot run out midway.
    virtual FileOpError reserve(Handle h, std::int64_t size) = 0;
    // Writes all of `data` at `offset`; a short write is an error.
    virtual FileOpError writeAt(Handle h, std::int64_t offset, const QByteArray& data) = 0;
    virtual FileOpError truncate(Handle h, std::int64_t size) = 0;
    virtual FileOpError sync(Handle h) = 0;
    virtual FileOpError close(Handle h) = 0;
    virtual FileOpError syncFolder(const QString& folder) = 0;
    virtual FileOpError remove(const QString& path) = 0;
    // Replaces `to` by `from` in one step (a reader sees the old or the new file).
    virtual FileOpError rename(const QString& from, const QString& to) = 0;
};

// The real file system (POSIX on Linux, Win32 on Windows).
FileOps& realFileOps();

// Opens `path` for reading only when it is a regular file. A pipe or device is
// refused without being waited on (opening a pipe blocks until a writer comes).
bool openRegularFile(QFile& file, const QString& path);

// Reads a whole regular file; false when it cannot be read or is no plain file.
bool readWholeFile(const QString& path, QByteArray& out);
