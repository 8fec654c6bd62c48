#include "platform/file_times.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <chrono>

#ifdef _WIN32
#  include <windows.h>
#else
#  include <dirent.h>
#  include <fcntl.h>
#  include <sys/stat.h>
#  include <ctime>
#  include <limits>
#  include <optional>
#  include <vector>
#endif

namespace filetimes {

namespace {

constexpr std::int64_t ticksPerSecond = 10'000'000;
constexpr std::int64_t ticksPerDay = 86'400 * ticksPerSecond;
constexpr std::int64_t secondsFrom1601To1970 = 11'644'473'600;
constexpr std::int64_t daysFrom1601To1970 = secondsFrom1601To1970 / 86'400;

bool endsWithIgnoringCase(std::string_view name, std::string_view lowerAsciiSuffix)
{
    if (name.size() < lowerAsciiSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - lowerAsciiSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerAsciiSuffix[i])
            return false;
    }
    return true;
}

#ifdef _WIN32

LocalFileTime fromFileTime(const FILETIME& f)
{
    return (static_cast<LocalFileTime>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
}

// By the zone's rules at that instant, as on Linux (FileTimeToLocalFileTime
// would apply today's daylight-saving bias to every time).
bool toLocal(const FILETIME& utc, LocalFileTime& local)
{
    SYSTEMTIME utcFields, localFields;
    FILETIME localTime;
    if (!FileTimeToSystemTime(&utc, &utcFields) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &localFields) ||
        !SystemTimeToFileTime(&localFields, &localTime))
        return false;
    // SYSTEMTIME keeps milliseconds only.
    local = fromFileTime(localTime) + fromFileTime(utc) % 10'000;
    return true;
}

#else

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

#endif

} // namespace

LocalFileTime fromUnixUtc(std::int64_t seconds, std::uint32_t nanoseconds)
{
    const std::int64_t utcTicks =
        (seconds + secondsFrom1601To1970) * ticksPerSecond + nanoseconds / 100;
#ifdef _WIN32
    FILETIME utc;
    utc.dwLowDateTime = static_cast<DWORD>(utcTicks);
    utc.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(utcTicks) >> 32);
    LocalFileTime local = 0;
    return toLocal(utc, local) ? local : static_cast<LocalFileTime>(utcTicks);
#else
    return static_cast<LocalFileTime>(utcTicks + utcOffsetAt(seconds) * ticksPerSecond);
#endif
}

bool memoNameTime(std::string_view fileName, LocalFileTime& time)
{
    constexpr std::size_t digits = 15;
    if (fileName.size() != digits + 4 || !endsWithIgnoringCase(fileName, ".txt"))
        return false;
    int value[digits];
    for (std::size_t i = 0; i < digits; ++i) {
        if (fileName[i] < '0' || fileName[i] > '9')
            return false;
        value[i] = fileName[i] - '0';
    }
    const auto number = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n = n * 10 + value[i];
        return n;
    };
    const CalendarTime c{number(0, 4), number(4, 2),  number(6, 2),      number(8, 2),
                         number(10, 2), number(12, 2), number(14, 1) * 100};
    const std::chrono::year_month_day date{std::chrono::year{c.year},
                                           std::chrono::month{static_cast<unsigned>(c.month)},
                                           std::chrono::day{static_cast<unsigned>(c.day)}};
    if (c.year < 1601 || !date.ok() || c.hour > 23 || c.minute > 59 || c.second > 59)
        return false;
    time = fromCalendar(c);
    return true;
}

CalendarTime toCalendar(LocalFileTime t)
{
    const auto days = static_cast<std::int64_t>(t / ticksPerDay);
    auto rest = static_cast<std::int64_t>(t % ticksPerDay);
    const std::chrono::year_month_day date{
        std::chrono::sys_days{std::chrono::days{days - daysFrom1601To1970}}};
    CalendarTime c{};
    c.year = static_cast<int>(date.year());
    c.month = static_cast<int>(static_cast<unsigned>(date.month()));
    c.day = static_cast<int>(static_cast<unsigned>(date.day()));
    c.millisecond = static_cast<int>(rest / 10'000 % 1000);
    rest /= ticksPerSecond;
    c.second = static_cast<int>(rest % 60);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.hour = static_cast<int>(rest / 3600);
    return c;
}

LocalFileTime fromCalendar(const CalendarTime& c)
{
    const std::chrono::sys_days date{std::chrono::year{c.year} /
                                     std::chrono::month{static_cast<unsigned>(c.month)} /
                                     std::chrono::day{static_cast<unsigned>(c.day)}};
    const std::int64_t days = date.time_since_epoch().count() + daysFrom1601To1970;
    const std::int64_t seconds = (c.hour * 60 + c.minute) * 60 + c.second;
    return static_cast<LocalFileTime>(days * ticksPerDay + seconds * ticksPerSecond +
                                      std::int64_t{c.millisecond} * 10'000);
}

#ifdef _WIN32

bool readFileTimes(const QString& path, LocalFileTime& created, LocalFileTime& updated)
{
    // No access asked and no sharing, like a look at the file's attributes.
    const QString native = QDir::toNativeSeparators(path);
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), 0, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    FILETIME creation, access, write;
    const BOOL ok = GetFileTime(h, &creation, &access, &write);
    CloseHandle(h);
    LocalFileTime localCreation = 0, localWrite = 0;
    if (!ok || !toLocal(creation, localCreation) || !toLocal(write, localWrite))
        return false;
    created = localCreation;
    updated = localWrite;
    return true;
}

struct FolderListing::State {
    QString folder;
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool pending = false; // data holds an entry not yet looked at
    QString name;
};

FolderListing::FolderListing(const QString& folder) : state_(std::make_unique<State>())
{
    state_->folder = folder;
    const QString pattern = QDir::toNativeSeparators(folder) + QStringLiteral("*");
    state_->find = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.utf16()), &state_->data);
    state_->pending = state_->find != INVALID_HANDLE_VALUE;
}

FolderListing::~FolderListing()
{
    if (state_->find != INVALID_HANDLE_VALUE)
        FindClose(state_->find);
}

bool FolderListing::isOpen() const { return state_->find != INVALID_HANDLE_VALUE; }

bool FolderListing::nextFile(std::string_view lowerAsciiSuffix)
{
    const QString suffix = QString::fromLatin1(lowerAsciiSuffix.data(),
                                               static_cast<qsizetype>(lowerAsciiSuffix.size()));
    while (state_->pending || (isOpen() && FindNextFileW(state_->find, &state_->data))) {
        state_->pending = false;
        if (state_->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const QString name = QString::fromWCharArray(state_->data.cFileName);
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            state_->name = name;
            return true;
        }
    }
    return false;
}

QString FolderListing::name() const { return state_->name; }

void FolderListing::appendName(QString& text) const { text.append(state_->name); }

bool FolderListing::readTimes(LocalFileTime& created, LocalFileTime& updated) const
{
    return readFileTimes(state_->folder + state_->name, created, updated);
}

#else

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

#endif

} // namespace filetimes

namespace filetimes {

bool alignUpdatedToCreated(const QString& path)
{
#ifdef _WIN32
    Q_UNUSED(path);
    return false;   // a new file's creation and last-write times already agree there
#else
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
#endif
}

} // namespace filetimes
