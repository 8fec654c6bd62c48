#pragma once
// Every byte the program writes to disk goes through FileOps, so tests can make
// any single operation fail (EIO, ENOSPC, EACCES, a short write) and check what
// is left on disk.

#include <QByteArray>
#include <QString>
#include <cstdint>

class QFile;

namespace platform {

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
    // Creates `path` anew for a temporary file of the program's own (a journal
    // or a settings file before it is renamed into place): whatever stands under
    // that name (a stale file, a link, a pipe) is removed first, then the file is
    // made exclusively, never through a link and without waiting on anything.
    // Fails (Exists) when something is still or again there.
    virtual FileOpError createTemporary(const QString& path, Handle& out) = 0;
    // Reserves space up to `size` bytes, so a grown rewrite cannot run out midway.
    virtual FileOpError reserve(Handle h, std::int64_t size) = 0;
    // Writes all of `data` at `offset`; a short write is an error.
    virtual FileOpError writeAt(Handle h, std::int64_t offset, const QByteArray& data) = 0;
    virtual FileOpError truncate(Handle h, std::int64_t size) = 0;
    virtual FileOpError sync(Handle h) = 0;
    virtual FileOpError close(Handle h) = 0;
    virtual FileOpError syncFolder(const QString& folder) = 0;
    // Makes one folder whose parent exists; Exists when something has that name.
    virtual FileOpError makeFolder(const QString& path) = 0;
    virtual FileOpError remove(const QString& path) = 0;
    // Replaces `to` by `from` in one step (a reader sees the old or the new file).
    virtual FileOpError rename(const QString& from, const QString& to) = 0;

    // Reading, so a test can make a memo unreadable. A plain file's bytes, all
    // of them (maxBytes < 0) or at most maxBytes; false for anything else (a
    // pipe is refused without being waited on) or when it cannot be read.
    virtual bool readRegular(const QString& path, qint64 maxBytes, QByteArray& out);
    // A file's creation and last-write times; false when they cannot be read.
    virtual bool readTimes(const QString& path, std::uint64_t& created, std::uint64_t& updated);
    // Whether something (a file, a folder, a link to one) has this name.
    virtual bool exists(const QString& path);
    // A file's size in bytes; -1 when there is no such file.
    virtual qint64 fileSize(const QString& path);
};

// The real file system (POSIX on Linux, Win32 on Windows).
FileOps& realFileOps();

// Makes `folder` and whatever of its parents is missing, from the top down, and
// syncs each new folder's parent right after making it: a folder's name is
// durable only once its parent is synced, and a file synced inside a folder
// whose own name is lost after a power cut is lost with it. A folder that is
// already there is left as it is. None when `folder` is a folder at the end.
FileOpError makeFolders(FileOps& ops, const QString& folder);

// Opens `path` for reading only when it is a regular file. A pipe or device is
// refused without being waited on (opening a pipe blocks until a writer comes).
bool openRegularFile(QFile& file, const QString& path);

// Reads a whole regular file; false when it cannot be read or is no plain file.
bool readWholeFile(const QString& path, QByteArray& out);

} // namespace platform
