/*
 * Converts between local tick counts since 1601 and calendar fields, using std::chrono day counts
 * shifted by the gap between 1601 and 1970. It also parses memo file names into such times through
 * fromCalendar.
 */
#include "platform/file_times.h"
#include "platform/file_time_ticks.h"

#include <chrono>

namespace filetimes {

using namespace ticks;

bool memoNameTime(std::string_view fileName, LocalFileTime& time)
{
    constexpr std::size_t digits = 15;
    // Fifteen digits plus a four-character ".txt"; any other length fails before a digit is read.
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
    // year_month_day::ok() rejects days such as February 30. A year before 1601 would give ticks
    // below zero.
    if (c.year < 1601 || !date.ok() || c.hour > 23 || c.minute > 59 || c.second > 59)
        return false;
    time = fromCalendar(c);
    return true;
}

CalendarTime toCalendar(LocalFileTime t)
{
    // Ticks are unsigned, so division and remainder give the day since 1601 and the ticks into
    // that day, never a negative value.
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
    // The hour needs no modulo, because rest holds less than one day of seconds.
    c.hour = static_cast<int>(rest / 3600);
    return c;
}

LocalFileTime fromCalendar(const CalendarTime& c)
{
    const std::chrono::sys_days date{std::chrono::year{c.year} /
                                     std::chrono::month{static_cast<unsigned>(c.month)} /
                                     std::chrono::day{static_cast<unsigned>(c.day)}};
    // time_since_epoch counts days since 1970; adding the gap gives days since 1601.
    const std::int64_t days = date.time_since_epoch().count() + daysFrom1601To1970;
    const std::int64_t seconds = (c.hour * 60 + c.minute) * 60 + c.second;
    return static_cast<LocalFileTime>(days * ticksPerDay + seconds * ticksPerSecond +
                                      std::int64_t{c.millisecond} * 10'000);
}

} // namespace filetimes
