#pragma once
// The listed memo entries by path, for comparing a fresh listing with them in
// one pass.

#include "store/creation_index.h"
#include "store/memo_list.h"

#include <QHash>

#include <span>
#include <vector>

namespace store {

// The listed entries by path: open addressing over their indices, at most half
// full. A path listed twice keeps its first index and `agrees_` turns false when
// the copies' times differ, since then one of them differs from any fresh entry.
class ListedPaths {
public:
    explicit ListedPaths(std::span<const MemoEntry> listed) : listed_(listed)
    {
        size_t capacity = 16;
        while (capacity < listed.size() * 2)
            capacity *= 2;
        mask_ = capacity - 1;
        table_.assign(capacity, -1);
        agrees_.assign(listed.size(), 1);
        for (size_t i = 0; i < listed.size(); ++i) {
            const size_t slot = slotOf(listed[i].path);
            if (table_[slot] < 0)
                table_[slot] = static_cast<int>(i);
            else if (entry(table_[slot]).created != listed[i].created ||
                     entry(table_[slot]).updated != listed[i].updated)
                agrees_[static_cast<size_t>(table_[slot])] = 0;
        }
    }

    // True when `path` is listed, and every time with these times. A birth
    // time other than the listed one is first settled through `index`.
    bool has(const QString& path, filetimes::LocalFileTime created,
             filetimes::LocalFileTime updated, const CreationIndex* index = nullptr) const
    {
        const int i = table_[slotOf(path)];
        if (i < 0 || !agrees_[static_cast<size_t>(i)] || entry(i).updated != updated)
            return false;
        const MemoEntry& e = entry(i);
        if (e.created == created)
            return true;
        if (!index)
            return false;
        // The birth time as listed settles to the listed creation time; only a
        // file replaced since it was listed needs the index.
        return e.birth == created || index->earliest(path, created) == e.created;
    }

private:
    const MemoEntry& entry(int i) const { return listed_[static_cast<size_t>(i)]; }

    size_t slotOf(QStringView path) const
    {
        size_t slot = qHash(path) & mask_;
        while (table_[slot] >= 0 && entry(table_[slot]).path != path)
            slot = (slot + 1) & mask_;
        return slot;
    }

    std::span<const MemoEntry> listed_;
    size_t mask_ = 0;
    std::vector<int> table_;
    std::vector<char> agrees_;
};

} // namespace store
