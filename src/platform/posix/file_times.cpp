// File times on POSIX systems: statx birth and modification times.
#include "platform/file_times.h"
#include "platform/file_time_ticks.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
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
               LocalFileTime& created, LocalFileTime& updated)
{
    struct statx sx {};
    if (statx(dirFd, path, AT_STATX_SYNC_AS_STAT, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return false;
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
    const dirent* current = nullptr;
    std::size_t nameLength = 0;
    bool asciiName = false;
    UtcOffsets offsets;
};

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
    state_->current = nullptr;
    if (!state_->dir)
        return false;
    while (const dirent* e = readdir(state_->dir)) {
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
                (fstatat(dirfd(state_->dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)))
                continue;
        }
        state_->current = e;
        state_->nameLength = name.size();
        state_->asciiName = ascii;
        return true;
    }
    return false;
}

QString FolderListing::name() const
{
    if (!state_->current)
        return {};
    return QFile::decodeName(state_->current->d_name);
}

void FolderListing::appendName(QString& text) const
{
    if (!state_->current)
        return;
    if (state_->asciiName) // the usual case, and no temporary string
        text.append(QLatin1StringView(state_->current->d_name,
                                      static_cast<qsizetype>(state_->nameLength)));
    else
        text.append(name());
}

bool FolderListing::readTimes(LocalFileTime& created, LocalFileTime& updated) const
{
    if (!state_->current)
        return false;
    const char* name = state_->current->d_name;
    const auto toLocal = [this](std::int64_t seconds, std::uint32_t nanoseconds) {
        return localTicks(seconds, nanoseconds, state_->offsets.at(seconds));
    };
    return statTimes(dirfd(state_->dir), name, std::string_view(name, state_->nameLength), toLocal,
                     created, updated);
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
