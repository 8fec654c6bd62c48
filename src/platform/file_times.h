#pragma once
#include <QString>
#include <cstdint>

// 100-ns intervals since 1601-01-01 in local time, compared exactly.
using LocalFileTime = std::uint64_t;

namespace filetimes {

// Converts a UTC instant (seconds + nanoseconds since 1970) to local ticks since 1601.
LocalFileTime fromUnixUtc(std::int64_t seconds, std::uint32_t nanoseconds);

// Reads a file's creation and last-write times. Creation time is the file
// system's birth time; where none is kept, a memo name of 14 date digits and a
// tenths digit gives it, and otherwise the last-write time stands in (stable
// enough: it is what the file itself says, and rewriting in place never
// changes the name). False when the file cannot be examined.
bool readFileTimes(const QString& path, LocalFileTime& created, LocalFileTime& updated);

// The calendar fields of a LocalFileTime (no further time-zone conversion).
struct CalendarTime {
    int year, month, day, hour, minute, second, millisecond;
};
CalendarTime toCalendar(LocalFileTime t);
LocalFileTime fromCalendar(const CalendarTime& c);

} // namespace filetimes
