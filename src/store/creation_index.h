#pragma once
// First-seen creation times of the memo folder's files, by file name.
// Editors and synchronising tools save by writing a new file and renaming it
// over the old one, which gives the memo a new birth time on Linux; the
// earliest time seen for the name keeps the memo's place and its date.

#include "platform/file_ops.h"
#include "platform/file_times.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

class MemoList;

class CreationIndex {
public:
    // The index kept in `file` when it belongs to `folder` (which ends with the
    // separator); otherwise an empty index for `folder`.
    void load(const QString& file, const QString& folder);
    // Forgets every name; the index now belongs to `folder`.
    void reset(const QString& folder);
    const QString& folder() const { return folder_; }

    // The earlier of the time recorded for the file at `path` (in the index's
    // folder) and `birth`; `birth` when none is recorded.
    filetimes::LocalFileTime earliest(const QString& path, filetimes::LocalFileTime birth) const;
    // earliest(), recording `birth` when the name is new or `birth` is earlier.
    // For the program's own memos, whose names come from its clock.
    filetimes::LocalFileTime settle(const QString& path, filetimes::LocalFileTime birth);
    // settle() for a file found in the folder: a name not recorded yet that
    // holds a memo's start time more than a minute before `birth` (a copied
    // or restored memo) is recorded with that time instead.
    filetimes::LocalFileTime settleListed(const QString& path, filetimes::LocalFileTime birth);
    // What settleListed would give, recording nothing.
    filetimes::LocalFileTime listedTime(const QString& path, filetimes::LocalFileTime birth) const;
    // The time recorded for `name`, a file of the index's folder; nothing when none is.
    std::optional<filetimes::LocalFileTime> recorded(QStringView name) const;
    // Drops every file but these paths.
    void keepOnly(const QSet<QString>& paths);

    int size() const { return count_; }
    bool contains(const QString& path) const { return find(keyOf(path)) != nullptr; }
    bool changed() const { return changed_; }

    // Writes the index (through a new file renamed over the old) when it
    // changed since it was loaded or saved. False when that write failed.
    bool save(platform::FileOps& ops, const QString& file);

private:
    // A file of the folder by its name, anything else by its full path. The
    // key of a lookup only borrows the path's characters: the folder check
    // looks every memo up at every tick, and the list holds the paths already.
    QStringView keyOf(const QString& path) const;
    filetimes::LocalFileTime settleAs(const QString& path, filetimes::LocalFileTime birth,
                                      bool listed);

    // The keys as UTF-8, one after another in one buffer, found through an
    // open-addressing table: a few bytes per memo where a hash of strings
    // spends an allocation and a string header on each.
    struct Slot {
        static constexpr std::uint32_t unused = ~std::uint32_t{0};
        std::uint32_t offset = unused; // into keys_
        std::uint32_t length = 0;
        filetimes::LocalFileTime time = 0;
    };
    // The slot holding `key` (UTF-8), or the unused slot where it would go.
    std::size_t slotFor(std::string_view key) const;
    const Slot* find(QStringView key) const;
    void insert(std::string_view key, filetimes::LocalFileTime time);
    std::string_view keyAt(const Slot& slot) const { return {keys_.data() + slot.offset, slot.length}; }

    QString folder_;
    std::string keys_;
    std::vector<Slot> slots_; // a power of two in size, at most three quarters used
    int count_ = 0;
    bool changed_ = false;
};

// Gives entries 1..pageCount-1 (paths in `index.folder()`) their earliest
// creation times from their birth times as listed, recording new names. When
// `folderListed` (the listing really read the folder), names that no entry
// holds any more are dropped from the index.
void settleCreationTimes(CreationIndex& index, MemoList& list, int pageCount, bool folderListed);

} // namespace store
