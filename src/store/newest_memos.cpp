/*
 * Finds the wanted newest memos of a folder while reading few files' times. listNewestMemos lists
 * the folder once, bounding each name by the creation index or reading its times when the index
 * lacks it. It then visits files from the highest bound down, reading a bounded file's times only
 * at its turn, and stops when no bound left can reach the wanted ones. placeNewestMemos lays the
 * result where the whole sorted list would put it.
 */
#include "store/newest_memos.h"

#include "platform/file_times.h"

#include <algorithm>
#include <numeric>

using filetimes::LocalFileTime;

namespace store {

namespace {

struct ListedFile {
    qsizetype nameAt = 0;
    qsizetype nameLength = 0;
    // The creation time when `known`; otherwise the most it can be.
    LocalFileTime bound = 0;
    bool known = false;
    LocalFileTime updated = 0;
    LocalFileTime birth = 0;
    std::int64_t size = -1;
};

// The times a listing gives a file, settled as settleCreationTimes settles them.
void settle(ListedFile& f, const QString& path, const CreationIndex& index, bool read,
            LocalFileTime created, LocalFileTime updated, std::int64_t size)
{
    f.known = true;
    f.size = size;
    if (!read) {
        f.bound = f.updated = f.birth = 0;   // times unread: listed first, with zero times
        return;
    }
    f.birth = created;
    f.updated = updated;
    // The index's listed time for the file, possibly earlier than the file's own creation time, is
    // its bound from now on.
    f.bound = index.listedTime(path, created);
}

} // namespace

std::optional<NewestMemos> listNewestMemos(const QString& memoFolder, const CreationIndex& index,
                                           int wanted)
{
    wanted = std::max(wanted, 1);
    std::vector<ListedFile> files;
    QString names;
    QString path = memoFolder;
    {
        filetimes::FolderListing listing(memoFolder);
        // As in scanMemoFolder, files beyond maxMemoFiles are not seen.
        while (static_cast<int>(files.size()) < maxMemoFiles && listing.nextFile(memoSuffix)) {
            ListedFile f;
            f.nameAt = names.size();
            listing.appendName(names);
            f.nameLength = names.size() - f.nameAt;
            const QStringView name = QStringView(names).sliced(f.nameAt, f.nameLength);
            // A recorded name keeps only its bound; its times wait for its turn in the walk below.
            if (const auto recorded = index.recorded(name)) {
                f.bound = *recorded;
            } else {
                // A name the index does not hold yet has no bound: its times now.
                path.truncate(memoFolder.size());
                path.append(name);
                LocalFileTime created = 0, updated = 0;
                std::int64_t size = -1;
                const bool read = listing.readTimes(created, updated, &size);
                settle(f, path, index, read, created, updated, size);
            }
            files.push_back(f);
        }
    }

    std::vector<int> byBound(files.size());
    std::iota(byBound.begin(), byBound.end(), 0);
    std::sort(byBound.begin(), byBound.end(), [&](int a, int b) {
        return files[static_cast<size_t>(a)].bound > files[static_cast<size_t>(b)].bound;
    });
    // The newest known times, newest first: one more than wanted, to see a tie.
    std::vector<int> newest;
    const auto timeOf = [&](int i) { return files[static_cast<size_t>(i)].bound; };
    for (const int i : byBound) {
        // Once wanted times are held, a file whose bound is below the wanted-th time cannot enter,
        // nor can any file after it. An equal bound still goes on, so a tie is seen: with wanted 2
        // and times 50 and 40 held, a bound of 40 is read and a bound of 39 ends the walk.
        ListedFile& f = files[static_cast<size_t>(i)];
        // Every file left is created no later than its bound.
        if (static_cast<int>(newest.size()) >= wanted && timeOf(newest[static_cast<size_t>(wanted - 1)]) > f.bound)
            break;
        if (!f.known) {
            path.truncate(memoFolder.size());
            path.append(QStringView(names).sliced(f.nameAt, f.nameLength));
            LocalFileTime created = 0, updated = 0;
            const bool read = filetimes::readFileTimes(path, created, updated);
            settle(f, path, index, read, created, updated, -1);
        }
        // Goes in before the first strictly older time, so equal times stay in visiting order,
        // newest first.
        const auto at = std::find_if(newest.begin(), newest.end(),
                                     [&](int n) { return timeOf(n) < f.bound; });
        newest.insert(at, i);
        // One beyond wanted is kept so that a tie between the wanted-th and the next is still
        // seen.
        if (static_cast<int>(newest.size()) > wanted + 1)
            newest.pop_back();
    }

    NewestMemos result;
    result.pageCount = static_cast<int>(files.size()) + 1;
    const int shown = std::min(wanted, static_cast<int>(newest.size()));
    for (int k = 0; k < shown; ++k) {
        // Any two equal neighbours among the shown, or the last shown and the extra one, give
        // nothing: with wanted 3 and times 9, 7, 7 the pair at k = 1 ends it.
        if (k + 1 < static_cast<int>(newest.size()) &&
            timeOf(newest[static_cast<size_t>(k)]) == timeOf(newest[static_cast<size_t>(k + 1)]))
            return std::nullopt;
    }
    // Walked backwards so the entries come out oldest first.
    for (int k = shown - 1; k >= 0; --k) {
        const ListedFile& f = files[static_cast<size_t>(newest[static_cast<size_t>(k)])];
        MemoEntry e;
        e.path = memoFolder;
        e.path.append(QStringView(names).sliced(f.nameAt, f.nameLength));
        e.created = f.bound;
        e.updated = f.updated;
        e.birth = f.birth;
        e.size = f.size;
        result.entries.push_back(std::move(e));
    }
    return result;
}

void placeNewestMemos(const NewestMemos& newest, MemoList& list)
{
    for (int i = 0; i < MemoList::size(); ++i)
        list[i] = MemoEntry{};
    // The entries end just before the blank entry: pageCount 11 with 3 entries fills 8, 9 and 10.
    int at = newest.pageCount - static_cast<int>(newest.entries.size());
    for (const MemoEntry& e : newest.entries)
        list[at++] = e;
}

} // namespace store
