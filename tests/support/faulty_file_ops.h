#pragma once
// FileOps over the real file system that breaks exactly one chosen operation:
// call number k (every call counts, from 1) fails with a chosen error without
// doing anything, or write number k (writeAt calls only) writes the first half
// of its bytes and then reports ShortWrite, as a full disk or a yanked drive
// does. Every call is logged by name, so a test can find a step by its name.

#include "platform/file_ops.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class FaultyFileOps final : public FileOps {
public:
    explicit FaultyFileOps(FileOps& inner = realFileOps()) : inner_(inner) {}

    void failCall(int k, FileOpError error)
    {
        failCall_ = k;
        error_ = error;
    }
    void shortenWrite(int k) { shortWrite_ = k; }
    // Every open of `path` (or of anything under it, for a folder ending with
    // '/') fails with `error` until refused again with None, as for a
    // read-only file or a full disk, whoever runs the test.
    void refusePath(const QString& path, FileOpError error = FileOpError::Access)
    {
        refusedPaths_ = {path};
        refusal_ = error;
    }
    // One more path refused the same way.
    void refuseToo(const QString& path) { refusedPaths_ << path; }

    // True when the chosen fault has been applied, and at which call (from 1).
    bool fired() const { return firedAt_ != 0; }
    int firedAt() const { return firedAt_; }
    const std::vector<std::string>& log() const { return log_; }
    int calls() const { return static_cast<int>(log_.size()); }

    FileOpError openExisting(const QString& path, Handle& out) override
    {
        if (breaks("openExisting"))
            return error_;
        if (refuses(path))
            return refusal_;
        return inner_.openExisting(path, out);
    }
    FileOpError createExclusive(const QString& path, Handle& out) override
    {
        if (breaks("createExclusive"))
            return error_;
        if (refuses(path))
            return refusal_;
        return inner_.createExclusive(path, out);
    }
    FileOpError createTruncate(const QString& path, Handle& out) override
    {
        if (breaks("createTruncate"))
            return error_;
        if (refuses(path))
            return refusal_;
        return inner_.createTruncate(path, out);
    }
    FileOpError reserve(Handle h, std::int64_t size) override
    {
        if (breaks("reserve"))
            return error_;
        return inner_.reserve(h, size);
    }
    FileOpError writeAt(Handle h, std::int64_t offset, const QByteArray& data) override
    {
        ++writes_;
        if (breaks("writeAt"))
            return error_;
        if (writes_ == shortWrite_) {
            firedAt_ = calls();
            const FileOpError e = inner_.writeAt(h, offset, data.left(data.size() / 2));
            return e == FileOpError::None ? FileOpError::ShortWrite : e;
        }
        return inner_.writeAt(h, offset, data);
    }
    FileOpError truncate(Handle h, std::int64_t size) override
    {
        if (breaks("truncate"))
            return error_;
        return inner_.truncate(h, size);
    }
    FileOpError sync(Handle h) override
    {
        if (breaks("sync"))
            return error_;
        return inner_.sync(h);
    }
    FileOpError close(Handle h) override
    {
        // Like close(2), a failing close still releases the handle.
        if (breaks("close")) {
            inner_.close(h);
            return error_;
        }
        return inner_.close(h);
    }
    FileOpError syncFolder(const QString& folder) override
    {
        if (breaks("syncFolder"))
            return error_;
        return inner_.syncFolder(folder);
    }
    FileOpError remove(const QString& path) override
    {
        if (breaks("remove"))
            return error_;
        return inner_.remove(path);
    }
    FileOpError rename(const QString& from, const QString& to) override
    {
        if (breaks("rename"))
            return error_;
        return inner_.rename(from, to);
    }

private:
    bool refuses(const QString& path) const
    {
        if (refusal_ == FileOpError::None)
            return false;
        for (const QString& refused : refusedPaths_) {
            if (path == refused || (refused.endsWith(QLatin1Char('/')) && path.startsWith(refused)))
                return true;
        }
        return false;
    }
    bool breaks(const char* name)
    {
        log_.emplace_back(name);
        if (calls() != failCall_)
            return false;
        firedAt_ = calls();
        return true;
    }

    FileOps& inner_;
    int failCall_ = 0;
    int shortWrite_ = 0;
    int writes_ = 0;
    FileOpError error_ = FileOpError::None;
    QStringList refusedPaths_;
    FileOpError refusal_ = FileOpError::None;
    int firedAt_ = 0;
    std::vector<std::string> log_;
};
