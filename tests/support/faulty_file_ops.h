#pragma once
// FileOps over the real file system that breaks exactly one chosen operation:
// call number k (every call counts, from 1) fails with a chosen error without
// doing anything, or write number k (writeAt calls only) writes the first half
// of its bytes and then reports ShortWrite, as a full disk or a yanked drive
// does. Every call is logged by name, so a test can find a step by its name,
// and traced with the path it worked on.

#include "platform/file_ops.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FaultyFileOps final : public platform::FileOps {
public:
    explicit FaultyFileOps(platform::FileOps& inner = platform::realFileOps()) : inner_(inner) {}

    void failCall(int k, platform::FileOpError error)
    {
        failCall_ = k;
        error_ = error;
    }
    void shortenWrite(int k) { shortWrite_ = k; }
    // Every open of `path` (or of anything under it, for a folder ending with
    // '/') fails with `error` until refused again with None, as for a
    // read-only file or a full disk, whoever runs the test.
    void refusePath(const QString& path,
                    platform::FileOpError error = platform::FileOpError::Access)
    {
        refusedPaths_ = {path};
        refusal_ = error;
    }
    // One more path refused the same way.
    void refuseToo(const QString& path) { refusedPaths_ << path; }
    // The disk holding `folder` (ending with '/') is full until filled again
    // with an empty folder: files under it can be made and rewritten within
    // their size, but reserving or writing past their end fails with NoSpace.
    void fill(const QString& folder) { fullFolder_ = folder; }

    // True when the chosen fault has been applied, and at which call (from 1).
    bool fired() const { return firedAt_ != 0; }
    int firedAt() const { return firedAt_; }
    const std::vector<std::string>& log() const { return log_; }
    // Each call as "name path" (the path a handle was opened on, for calls on
    // a handle).
    const std::vector<std::string>& trace() const { return trace_; }
    int calls() const { return static_cast<int>(log_.size()); }

    platform::FileOpError openExisting(const QString& path, Handle& out) override
    {
        if (breaks("openExisting", path))
            return error_;
        if (refuses(path))
            return refusal_;
        const platform::FileOpError e = inner_.openExisting(path, out);
        return opened(e, path, out);
    }
    platform::FileOpError createExclusive(const QString& path, Handle& out) override
    {
        if (breaks("createExclusive", path))
            return error_;
        if (refuses(path))
            return refusal_;
        const platform::FileOpError e = inner_.createExclusive(path, out);
        return opened(e, path, out);
    }
    platform::FileOpError createTemporary(const QString& path, Handle& out) override
    {
        if (breaks("createTemporary", path))
            return error_;
        if (refuses(path))
            return refusal_;
        const platform::FileOpError e = inner_.createTemporary(path, out);
        return opened(e, path, out);
    }
    platform::FileOpError reserve(Handle h, std::int64_t size) override
    {
        if (breaks("reserve", h))
            return error_;
        if (full(h, size))
            return platform::FileOpError::NoSpace;
        return inner_.reserve(h, size);
    }
    platform::FileOpError writeAt(Handle h, std::int64_t offset, const QByteArray& data) override
    {
        ++writes_;
        if (breaks("writeAt", h))
            return error_;
        if (full(h, offset + data.size()))
            return platform::FileOpError::NoSpace;
        if (writes_ == shortWrite_) {
            firedAt_ = calls();
            const platform::FileOpError e = inner_.writeAt(h, offset, data.left(data.size() / 2));
            return e == platform::FileOpError::None ? platform::FileOpError::ShortWrite : e;
        }
        return inner_.writeAt(h, offset, data);
    }
    platform::FileOpError truncate(Handle h, std::int64_t size) override
    {
        if (breaks("truncate", h))
            return error_;
        return inner_.truncate(h, size);
    }
    platform::FileOpError sync(Handle h) override
    {
        if (breaks("sync", h))
            return error_;
        return inner_.sync(h);
    }
    platform::FileOpError close(Handle h) override
    {
        // Like close(2), a failing close still releases the handle.
        const bool broken = breaks("close", h);
        paths_.erase(h);
        if (broken) {
            inner_.close(h);
            return error_;
        }
        return inner_.close(h);
    }
    platform::FileOpError syncFolder(const QString& folder) override
    {
        if (breaks("syncFolder", folder))
            return error_;
        return inner_.syncFolder(folder);
    }
    // Reads of `path` fail from now on, as for a memo that cannot be read.
    void refuseReads(const QString& path) { unreadable_ << path; }
    // Whole reads of `path` wait until `openGate`, as a slow disk would.
    void closeGate(const QString& path)
    {
        const std::lock_guard lock(gate_->mutex);
        gate_->path = path;
    }
    void openGate()
    {
        {
            const std::lock_guard lock(gate_->mutex);
            gate_->path.clear();
        }
        gate_->opened.notify_all();
    }
    // Whole reads that have reached a closed gate.
    int readsAtGate() const { return gate_->reads; }
    bool readRegular(const QString& path, qint64 maxBytes, QByteArray& out) override
    {
        if (maxBytes < 0) {
            std::unique_lock lock(gate_->mutex);
            if (!gate_->path.isEmpty() && gate_->path == path) {
                ++gate_->reads;
                gate_->opened.wait(lock, [&] { return gate_->path != path; });
            }
        }
        if (unreadable_.contains(path))
            return false;
        return inner_.readRegular(path, maxBytes, out);
    }

    platform::FileOpError makeFolder(const QString& path) override
    {
        if (breaks("makeFolder", path))
            return error_;
        if (refuses(path))
            return refusal_;
        return inner_.makeFolder(path);
    }
    platform::FileOpError remove(const QString& path) override
    {
        if (breaks("remove", path))
            return error_;
        return inner_.remove(path);
    }
    platform::FileOpError rename(const QString& from, const QString& to) override
    {
        if (breaks("rename", from))
            return error_;
        return inner_.rename(from, to);
    }

private:
    bool refuses(const QString& path) const
    {
        if (refusal_ == platform::FileOpError::None)
            return false;
        for (const QString& refused : refusedPaths_) {
            if (path == refused || (refused.endsWith(QLatin1Char('/')) && path.startsWith(refused)))
                return true;
        }
        return false;
    }
    platform::FileOpError opened(platform::FileOpError e, const QString& path, Handle h)
    {
        if (e == platform::FileOpError::None)
            paths_[h] = path;
        return e;
    }
    bool full(Handle h, std::int64_t end) const
    {
        const auto known = paths_.find(h);
        return !fullFolder_.isEmpty() && known != paths_.end() &&
               known->second.startsWith(fullFolder_) && end > QFileInfo(known->second).size();
    }
    bool breaks(const char* name, Handle h)
    {
        const auto known = paths_.find(h);
        return breaks(name, known == paths_.end() ? QString() : known->second);
    }
    bool breaks(const char* name, const QString& path)
    {
        log_.emplace_back(name);
        trace_.push_back(std::string(name) + ' ' + path.toStdString());
        if (calls() != failCall_)
            return false;
        firedAt_ = calls();
        return true;
    }

    platform::FileOps& inner_;
    int failCall_ = 0;
    int shortWrite_ = 0;
    int writes_ = 0;
    platform::FileOpError error_ = platform::FileOpError::None;
    QStringList refusedPaths_;
    platform::FileOpError refusal_ = platform::FileOpError::None;
    QString fullFolder_;
    int firedAt_ = 0;
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        QString path;
        std::atomic<int> reads = 0;
    };
    std::unique_ptr<Gate> gate_ = std::make_unique<Gate>();
    std::vector<std::string> log_;
    std::vector<std::string> trace_;
    std::map<Handle, QString> paths_;
    QStringList unreadable_;
};
