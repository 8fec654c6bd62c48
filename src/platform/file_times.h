#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace filetimes {

// 100-ns intervals since 1601-01-01 in local time, compared exactly.
using LocalFileTime = std::uint64_t;

// Converts a UTC instant (seconds + nanoseconds since 1970) to local ticks since 1601,
// using the UTC offset in force at that instant.
LocalFileTime fromUnixUtc(std::int64_t seconds, std::uint32_t nanoseconds);

// Reads a file's creation and last-write times. Creation time is the file
// system's birth time; where none is kept, a memo name of 14 date digits and a
// tenths digit gives it, and otherwise the last-write time stands in (stable
// enough: it is what the file itself says, and rewriting in place never
// changes the name). False when the file cannot be examined.
bool readFileTimes(const QString& path, LocalFileTime& created, LocalFileTime& updated);

// What a path's entry says about its contents: any file made, removed or
// renamed in a folder, and any rewrite of a file, gives its path a new stamp.
struct PathStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0, changedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0, changedNanoseconds = 0;
    bool operator==(const PathStamp&) const = default;
};
// Nothing when the path cannot be examined.
std::optional<PathStamp> pathStamp(const QString& path);
// The wall clock as the file system stamps with it: seconds since 1970.
std::int64_t wallClockSeconds();
// Whether the file system holding `folder` keeps its folders' times itself,
// to the nanosecond, as local disk file systems do; not network or user-space
// ones, whose times a server or a driver may cache or round.
bool keepsExactFolderTimes(const QString& folder);

// The local time a memo file name stands for: "yyyymmddhhnnss", a tenths digit
// and ".txt" in any letter case. False for any other name or an impossible date.
bool memoNameTime(std::string_view fileName, LocalFileTime& time);

// The calendar fields of a LocalFileTime (no further time-zone conversion).
struct CalendarTime {
    int year, month, day, hour, minute, second, millisecond;
};
CalendarTime toCalendar(LocalFileTime t);

// A file just created and written carries a last-write time a few microseconds
// after its birth; this makes the two equal, so a new memo reads as never
// updated. False where the file system keeps no birth time.
bool alignUpdatedToCreated(const QString& path);
// Expects a valid date from 1601 on.
LocalFileTime fromCalendar(const CalendarTime& c);

// A folder's files whose names end with a suffix (folders and links to folders
// are passed over), in name order with letter case ignored, as NTFS lists a
// folder: which memos a folder past the memo limit shows, and the order of
// equal times, do not depend on the file system. Times are read relative to
// the open folder, which saves resolving its path again for every file, and
// converted like fromUnixUtc.
class FolderListing {
public:
    explicit FolderListing(const QString& folder);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // False when the folder cannot be listed (missing, no access).
    bool isOpen() const;

    // Advances to the next file whose name ends with `lowerAsciiSuffix`, letter
    // case ignored (the suffix of the first call holds for the whole listing).
    // False at the end of the listing. On Linux a name that is not
    // valid UTF-8 is passed over: QString cannot hold it exactly, so the
    // program could not open that file anyway.
    bool nextFile(std::string_view lowerAsciiSuffix);

    // The current file's name, as the listing gives it.
    QString name() const;
    // Appends that name to `text` (which can reuse its own buffer).
    void appendName(QString& text) const;

    // readFileTimes for the current file; nothing is stored on failure.
    // With `size`, the file's size too.
    bool readTimes(LocalFileTime& created, LocalFileTime& updated, std::int64_t* size = nullptr) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace filetimes
