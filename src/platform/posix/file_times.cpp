// File times on POSIX systems: statx birth and modification times.
#include "platform/file_times.h"
#include "platform/file_time_ticks.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <vector>

namespace filetimes {

using namespace ticks;

namespace {

LocalFileTime localTicks(std::int64_t seconds, std::uint32_t nanoseconds, long offset)
{
    return static_cast<LocalFileTime>((seconds + offset + secondsFrom1601To1970) * ticksPerSecond +
                                      nanoseconds / 100);
}

// The C library's UTC offset at an instant: what fromUnixUtc adds.
long utcOffsetAt(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    struct tm local {};
    return localtime_r(&t, &local) ? local.tm_gmtoff : 0;
}

// UTC offsets for the many instants of one listing. localtime_r costs about
// as much as the statx beside it outside UTC, so each answer is kept for the
// whole span between the zone's transitions around it (from Qt's copy of the
// same time-zone database). A span is kept only when the C library gives the
// same offset at both of its ends; the offsets themselves always come from it.
class UtcOffsets {
public:
    long at(std::int64_t t)
    {
        if (last_ < spans_.size() && spans_[last_].contains(t))
            return spans_[last_].offset;
        for (size_t i = 0; i < spans_.size(); ++i) {
            if (spans_[i].contains(t)) {
                last_ = i;
                return spans_[i].offset;
            }
        }
        const long offset = utcOffsetAt(t);
        if (!zone_)
            zone_ = QTimeZone::systemTimeZone();
        if (zone_->isValid()) {
            const QDateTime when = QDateTime::fromSecsSinceEpoch(t, Qt::UTC);
            const QDateTime before = zone_->previousTransition(when.addSecs(1)).atUtc;
            const QDateTime after = zone_->nextTransition(when).atUtc;
            const Span span{before.isValid() ? before.toSecsSinceEpoch() : noLimitBefore,
                            after.isValid() ? after.toSecsSinceEpoch() : noLimitAfter, offset};
            const auto agreesAt = [&](std::int64_t x) {
                return x == noLimitBefore || x == noLimitAfter - 1 || utcOffsetAt(x) == offset;
            };
            if (span.contains(t) && agreesAt(span.begin) && agreesAt(span.end - 1)) {
                spans_.push_back(span);
                last_ = spans_.size() - 1;
            }
        }
        return offset;
    }

private:
    static constexpr std::int64_t noLimitBefore = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t noLimitAfter = std::numeric_limits<std::int64_t>::max();
    struct Span {
        std::int64_t begin, end; // [begin, end)
        long offset;
        bool contains(std::int64_t t) const { return t >= begin && t < end; }
    };
    std::vector<Span> spans_;
    size_t last_ = 0;
    std::optional<QTimeZone> zone_;
};

// Birth time when the file system keeps one; otherwise the memo name, which a
// rewrite in place never changes; otherwise the last-write time.
template <class ToLocal>
bool statTimes(int dirFd, const char* path, std::string_view name, ToLocal toLocal,
               LocalFileTime& created, LocalFileTime& updated, std::int64_t* size = nullptr)
{
    struct statx sx {};
    if (statx(dirFd, path, AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME | STATX_SIZE, &sx) != 0)
        return false;
    if (size && (sx.stx_mask & STATX_SIZE))
        *size = static_cast<std::int64_t>(sx.stx_size);
    updated = toLocal(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    if (sx.stx_mask & STATX_BTIME)
        created = toLocal(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    else if (!memoNameTime(name, created))
        created = updated;
    return true;
}

} // namespace

LocalFileTime fromUnixUtc(std::int64_t seconds, std::uint32_t nanoseconds)
{
    const std::int64_t utcTicks =
        (seconds + secondsFrom1601To1970) * ticksPerSecond + nanoseconds / 100;
    return static_cast<LocalFileTime>(utcTicks + utcOffsetAt(seconds) * ticksPerSecond);
}

bool readFileTimes(const QString& path, LocalFileTime& created, LocalFileTime& updated)
{
    const QByteArray bytes = QFile::encodeName(path);
    const std::string_view whole(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::size_t slash = whole.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
    return statTimes(AT_FDCWD, bytes.constData(), name, &fromUnixUtc, created, updated);
}

struct FolderListing::State {
    DIR* dir = nullptr;
    // The files, in name order, their names one after another in `names`.
    struct File {
        // The first 16 bytes of the name with capital letters, big-endian,
        // zero-padded: most names differ within them.
        std::uint64_t head = 0, head2 = 0;
        std::uint32_t offset = 0;
        std::uint16_t length = 0;
        bool ascii = false;
    };
    std::string names;
    std::vector<File> files;
    bool listed = false;
    std::size_t next = 0;
    std::size_t sorted = 0;   // files[0, sorted) are in their final order
    const File* current = nullptr;
    UtcOffsets offsets;

    std::string_view nameOf(const File& f) const { return {names.data() + f.offset, f.length}; }
    const char* cName(const File& f) const { return names.data() + f.offset; }
    void list(std::string_view lowerAsciiSuffix);
    void sortFrom(std::size_t first);
};

namespace {

// Only the memo limit's worth of names (and one) is ever asked for in order;
// the rest of a huge folder is sorted only if it is asked for as well.
constexpr std::size_t sortedAtOnce = 3001;

unsigned char capital(char c)
{
    return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

} // namespace

// The order NTFS keeps a folder's names in, which the memo list has always
// followed: letters compared as capitals, then byte by byte.
void FolderListing::State::sortFrom(std::size_t first)
{
    const auto before = [this](const File& a, const File& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.head2 != b.head2)
            return a.head2 < b.head2;
        const std::size_t n = std::min(a.length, b.length);
        for (std::size_t i = 16; i < n; ++i) {
            const unsigned char x = capital(names[a.offset + i]), y = capital(names[b.offset + i]);
            if (x != y)
                return x < y;
        }
        return a.length < b.length;
    };
    const auto from = files.begin() + static_cast<std::ptrdiff_t>(first);
    if (files.size() - first > sortedAtOnce) {
        const auto cut = from + static_cast<std::ptrdiff_t>(sortedAtOnce);
        std::nth_element(from, cut, files.end(), before);
        std::sort(from, cut, before);
        sorted = first + sortedAtOnce;
    } else {
        std::sort(from, files.end(), before);
        sorted = files.size();
    }
}

void FolderListing::State::list(std::string_view lowerAsciiSuffix)
{
    listed = true;
    if (!dir)
        return;
    names.reserve(32 * 1024);
    files.reserve(1024);
    while (const dirent* e = readdir(dir)) {
        const std::string_view name(e->d_name);
        if (!endsWithIgnoringCase(name, lowerAsciiSuffix))
            continue;
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            const QByteArray raw(name.data(), static_cast<qsizetype>(name.size()));
            if (QFile::encodeName(QFile::decodeName(raw)) != raw)
                continue;
        }
        if (e->d_type != DT_REG) {
            // Unknown types and links need a look at what they are (or point to).
            struct stat st {};
            if (e->d_type == DT_DIR ||
                (fstatat(dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)))
                continue;
        }
        File file{.offset = static_cast<std::uint32_t>(names.size()),
                  .length = static_cast<std::uint16_t>(name.size()), .ascii = ascii};
        names.append(name);
        names.push_back('\0');
        char head[16] = {};
        std::memcpy(head, name.data(), std::min(name.size(), sizeof head));
        for (std::size_t i = 0; i < 8; ++i) {
            file.head = file.head << 8 | capital(head[i]);
            file.head2 = file.head2 << 8 | capital(head[8 + i]);
        }
        files.push_back(file);
    }
    sortFrom(0);
}

FolderListing::FolderListing(const QString& folder) : state_(std::make_unique<State>())
{
    state_->dir = opendir(QFile::encodeName(folder).constData());
}

FolderListing::~FolderListing()
{
    if (state_->dir)
        closedir(state_->dir);
}

bool FolderListing::isOpen() const { return state_->dir != nullptr; }

bool FolderListing::nextFile(std::string_view lowerAsciiSuffix)
{
    // The whole folder is read at the first call: only then is the order known.
    if (!state_->listed)
        state_->list(lowerAsciiSuffix);
    state_->current = nullptr;
    if (state_->next >= state_->files.size())
        return false;
    if (state_->next == state_->sorted)
        state_->sortFrom(state_->next);
    state_->current = &state_->files[state_->next++];
    return true;
}

QString FolderListing::name() const
{
    if (!state_->current)
        return {};
    return QFile::decodeName(state_->cName(*state_->current));
}

void FolderListing::appendName(QString& text) const
{
    if (!state_->current)
        return;
    if (state_->current->ascii) // the usual case, and no temporary string
        text.append(QLatin1StringView(state_->cName(*state_->current),
                                      static_cast<qsizetype>(state_->current->length)));
    else
        text.append(name());
}

bool FolderListing::readTimes(LocalFileTime& created, LocalFileTime& updated,
                              std::int64_t* size) const
{
    if (!state_->current)
        return false;
    const auto toLocal = [this](std::int64_t seconds, std::uint32_t nanoseconds) {
        return localTicks(seconds, nanoseconds, state_->offsets.at(seconds));
    };
    return statTimes(dirfd(state_->dir), state_->cName(*state_->current),
                     state_->nameOf(*state_->current), toLocal, created, updated, size);
}

std::optional<PathStamp> pathStamp(const QString& path)
{
    struct statx sx {};
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT,
              STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &sx) != 0)
        return std::nullopt;
    PathStamp stamp;
    stamp.device = (std::uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor;
    stamp.inode = sx.stx_ino;
    stamp.size = static_cast<std::int64_t>(sx.stx_size);
    stamp.modifiedSeconds = sx.stx_mtime.tv_sec;
    stamp.modifiedNanoseconds = sx.stx_mtime.tv_nsec;
    stamp.changedSeconds = sx.stx_ctime.tv_sec;
    stamp.changedNanoseconds = sx.stx_ctime.tv_nsec;
    return stamp;
}

std::int64_t wallClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool keepsExactFolderTimes(const QString& folder)
{
    struct statfs fs {};
    if (statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:       // ext2, ext3, ext4
    case 0x58465342UL:   // xfs
    case 0x9123683EUL:   // btrfs
    case 0xF2F52010UL:   // f2fs
    case 0x01021994UL:   // tmpfs
        return true;
    default:
        return false;
    }
}

bool alignUpdatedToCreated(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx sx {};
    if (statx(AT_FDCWD, native.constData(), AT_STATX_SYNC_AS_STAT, STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME))
        return false;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = sx.stx_btime.tv_sec;
    times[1].tv_nsec = sx.stx_btime.tv_nsec;
    return utimensat(AT_FDCWD, native.constData(), times, 0) == 0;
}

} // namespace filetimes
