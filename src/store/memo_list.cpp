#include "store/memo_list.h"

#include <QHashFunctions>

#include <algorithm>

using filetimes::LocalFileTime;

namespace store {

int listedCount(int pageCount)
{
    return std::clamp(pageCount, 1, MemoList::size()) - 1;
}

namespace {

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

} // namespace

QString formatDateLabel(const MemoEntry& entry)
{
    QString label = formatTime(entry.created);
    if (entry.updated != entry.created)
        label += QStringLiteral("    Update:") + formatTime(entry.updated);
    return label;
}

} // namespace store
