#include "store/memo_list.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

constexpr std::string_view memoSuffix = ".txt";

// Entries 1..pageCount-1 that exist in the table.
int listedCount(int pageCount)
{
    return std::clamp(pageCount, 1, MemoList::size()) - 1;
}

LocalFileTime sortKey(const MemoEntry& e, int order)
{
    return order == 1 ? e.created : e.updated;
}

// Counts over places 0..n-1: prefix sums and the place of the k-th counted one.
class Fenwick {
public:
    Fenwick(int n, bool allCounted) : n_(n), tree_(static_cast<size_t>(n) + 1, 0)
    {
        if (!allCounted)
            return;
        for (int i = 1; i <= n_; ++i) {
            tree_[static_cast<size_t>(i)] += 1;
            const int parent = i + (i & -i);
            if (parent <= n_)
                tree_[static_cast<size_t>(parent)] += tree_[static_cast<size_t>(i)];
        }
    }
    void add(int place, int delta)
    {
        for (int i = place + 1; i <= n_; i += i & -i)
            tree_[static_cast<size_t>(i)] += delta;
    }
    // How many are counted among places 0..end-1.
    int prefix(int end) const
    {
        int sum = 0;
        for (int i = end; i > 0; i -= i & -i)
            sum += tree_[static_cast<size_t>(i)];
        return sum;
    }
    // The place of the counted one with rank k (0-based).
    int placeOfRank(int k) const
    {
        int pos = 0;
        int step = 1;
        while (step * 2 <= n_)
            step *= 2;
        for (; step > 0; step /= 2) {
            if (pos + step <= n_ && tree_[static_cast<size_t>(pos + step)] <= k) {
                pos += step;
                k -= tree_[static_cast<size_t>(pos)];
            }
        }
        return pos;
    }

private:
    int n_;
    std::vector<int> tree_;
};

} // namespace

bool MemoList::isBlank(int entry, int pageCount) const
{
    if (entry < 1 || entry > pageCount || entry >= size())
        return true;
    return entries_[static_cast<size_t>(entry)].path.isEmpty();
}

int MemoList::removeEntry(int t, int pageCount)
{
    if (t < 1 || t >= pageCount || pageCount >= size())
        return pageCount;
    // Copies, not moves: a moved QString swaps, which would leave the removed
    // path above the blank entry.
    for (int i = t; i < pageCount; ++i)
        entries_[static_cast<size_t>(i)] = entries_[static_cast<size_t>(i) + 1];
    return pageCount - 1;
}

int scanMemoFolder(const QString& memoFolder, MemoList& list)
{
    int taken = 0;
    filetimes::FolderListing listing(memoFolder);
    while (taken < maxMemoFiles && listing.nextFile(memoSuffix)) {
        MemoEntry& entry = list[++taken];
        // Rewritten in place: rescanning a folder reuses the paths' buffers.
        entry.path.truncate(0);
        entry.path.append(memoFolder);
        listing.appendName(entry.path);
        // A file whose times cannot be read is listed all the same, with the
        // zero times the folder check gives it: the times an entry held from
        // an earlier scan belong to some other file, and would look like a
        // change at every check.
        entry.size = -1;
        if (!listing.readTimes(entry.created, entry.updated, &entry.size))
            entry.created = entry.updated = 0;
        entry.birth = entry.created;
    }
    for (int i = taken + 1; i < MemoList::size(); ++i)
        list[i].path.clear();
    return taken + 1;
}

bool readMemoTimes(const QString& path, LocalFileTime& created, LocalFileTime& updated)
{
    return filetimes::readFileTimes(path, created, updated);
}

// Why this gives the exchange sort's order. Pass i of the exchange sort works
// like a filter over the entries after place i: it holds one entry, and of the
// held entry and each entry it meets it keeps the strictly smaller and passes
// the other on. Each pass reads the previous pass's output in order, so the
// listing may equally be fed one entry at a time through all the filters.
// The held keys then stay ascending, and an entry with key e settles after every
// held key <= e, while each group of equal held keys above e moves its first
// entry to its end (that entry passes its equals and displaces the first entry
// of the next group, and so on). Hence the order inside a group of equal keys
// depends only on how many smaller keys arrive after each of its arrivals, and
// the groups themselves end up in ascending order.
std::vector<int> exchangeSortOrder(std::span<const LocalFileTime> keys)
{
    const int n = static_cast<int>(keys.size());
    const auto key = [&](int i) { return keys[static_cast<size_t>(i)]; };
    // By key, then listing index: each group of equal keys holds its entries in
    // arrival order.
    std::vector<std::pair<LocalFileTime, int>> byKey(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        byKey[static_cast<size_t>(i)] = {key(i), i};
    std::sort(byKey.begin(), byKey.end());
    std::vector<int> order(static_cast<size_t>(n));
    for (size_t s = 0; s < byKey.size(); ++s)
        order[s] = byKey[s].second;

    const auto at = [&](int place) { return order[static_cast<size_t>(place)]; };
    bool ties = false;
    for (int s = 1; s < n && !ties; ++s)
        ties = key(at(s)) == key(at(s - 1));
    if (!ties)
        return order;

    // groupStart[i]: how many keys are smaller than entry i's key.
    std::vector<int> groupStart(static_cast<size_t>(n)), place(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s) {
        const auto i = static_cast<size_t>(at(s));
        place[i] = s;
        groupStart[i] = s > 0 && key(at(s)) == key(at(s - 1))
                            ? groupStart[static_cast<size_t>(at(s - 1))]
                            : s;
    }
    // smallerBefore[i]: entries listed before entry i with a smaller key.
    std::vector<int> smallerBefore(static_cast<size_t>(n));
    Fenwick arrived(n, false);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        smallerBefore[i] = arrived.prefix(groupStart[i]);
        arrived.add(place[i], 1);
    }

    std::vector<int> members;
    for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && key(at(end)) == key(at(first)))
            ++end;
        const int r = end - first;
        if (r > 1) {
            // After its j-th arrival the group (of j entries) turns `after` times,
            // first entry to the end. Replay backwards from the final order: before
            // those turns the j-th entry was last, which fixes its place among the
            // places still free; `offset` is where the group's order of that time
            // starts among them.
            members.assign(order.begin() + first, order.begin() + end);
            const auto member = [&](int j) { return members[static_cast<size_t>(j - 1)]; };
            Fenwick freePlaces(r, true);
            int offset = 0;
            for (int j = r; j >= 1; --j) {
                const int next = j < r ? smallerBefore[static_cast<size_t>(member(j + 1))] : first;
                const int after = (next - smallerBefore[static_cast<size_t>(member(j))]) % j;
                const int rank = (offset - after - 1 + 2 * j) % j;
                const int slot = freePlaces.placeOfRank(rank);
                freePlaces.add(slot, -1);
                order[static_cast<size_t>(first + slot)] = member(j);
                offset = j > 1 ? rank % (j - 1) : 0;
            }
        }
        first = end;
    }
    return order;
}

void sortMemoList(MemoList& list, int pageCount, int order)
{
    const int n = listedCount(pageCount);
    if (n < 2)
        return;
    std::vector<LocalFileTime> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] = sortKey(list[1 + i], order);
    const std::vector<int> from = exchangeSortOrder(keys);

    std::vector<MemoEntry> sorted;
    sorted.reserve(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s)
        sorted.push_back(std::move(list[1 + from[static_cast<size_t>(s)]]));
    for (int s = 0; s < n; ++s)
        list[1 + s] = std::move(sorted[static_cast<size_t>(s)]);
}

namespace {

QString formatTime(LocalFileTime t)
{
    const filetimes::CalendarTime c = filetimes::toCalendar(t);
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(c.year)
        .arg(c.month)
        .arg(c.day)
        .arg(c.hour)
        .arg(c.minute, 2, 10, QLatin1Char('0'));
}

bool sameTimes(const MemoEntry& a, const MemoEntry& b)
{
    return a.created == b.created && a.updated == b.updated;
}

} // namespace

QString formatDateLabel(const MemoEntry& entry)
{
    QString label = formatTime(entry.created);
    if (entry.updated != entry.created)
        label += QStringLiteral("    Update:") + formatTime(entry.updated);
    return label;
}

namespace {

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
            else if (!sameTimes(entry(table_[slot]), listed[i]))
                agrees_[static_cast<size_t>(table_[slot])] = 0;
        }
    }

    // True when `path` is listed, and every time with these times. A birth
    // time other than the listed one is first settled through `index`.
    bool has(const QString& path, LocalFileTime created, LocalFileTime updated,
             const CreationIndex* index = nullptr) const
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

} // namespace

bool memoEntriesDiffer(std::span<const MemoEntry> fresh, std::span<const MemoEntry> listed)
{
    const ListedPaths index(listed);
    return std::any_of(fresh.begin(), fresh.end(), [&](const MemoEntry& e) {
        return !index.has(e.path, e.created, e.updated);
    });
}

void MemoFolderCheck::ownFileAdded()
{
    if (lastSeenFileCount_ > 0 && lastSeenFileCount_ < maxMemoFiles)
        ++lastSeenFileCount_;
}

void MemoFolderCheck::ownFileRemoved()
{
    if (lastSeenFileCount_ > 0 && lastSeenFileCount_ < maxMemoFiles)
        --lastSeenFileCount_;
}

void MemoFolderCheck::listed(int files)
{
    if (files < maxMemoFiles)
        lastSeenFileCount_ = files;
}

// Counting and the fresh scan share one pass over the folder: on ext4 a second
// pass over the listing costs a third of reading all the times. The fresh
// entries are compared on the way, and that answer is used only when the count
// is unchanged, so the outcomes are those of counting first and scanning after.
MemoFolderCheck::Outcome MemoFolderCheck::check(const QString& memoFolder, const MemoList& list,
                                                int pageCount, const CreationIndex* index)
{
    const int compared = listedCount(pageCount);
    const ListedPaths listed(list.range(1, compared + 1));
    bool differs = false;
    int count = 0;
    QString path;
    filetimes::FolderListing listing(memoFolder);
    while (count <= maxMemoFiles && listing.nextFile(memoSuffix)) {
        ++count;
        if (differs || count > compared || count > maxMemoFiles)
            continue;
        path.truncate(0);
        path.append(memoFolder);
        listing.appendName(path);
        // A fresh entry whose times cannot be read keeps the zeros it started with.
        LocalFileTime created = 0, updated = 0;
        listing.readTimes(created, updated);
        differs = !listed.has(path, created, updated, index);
    }
    if (count != lastSeenFileCount_) {
        lastSeenFileCount_ = count;
        return count >= maxMemoFiles ? Outcome::ChangedOverCapacity : Outcome::Changed;
    }
    // Fresh entries past the end of the scan are empty: an empty path, no times.
    if (!differs && std::min(count, maxMemoFiles) < compared)
        differs = !listed.has(QString(), 0, 0);
    return differs ? Outcome::Changed : Outcome::Unchanged;
}
