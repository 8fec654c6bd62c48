/*
 * Constants for Windows-style file times (100 ns ticks since 1601), and an ASCII suffix test for
 * file names.
 */
#pragma once
// Shared by the portable and the per-system halves of the file-time code.

#include <cstdint>
#include <string_view>

namespace filetimes::ticks {

inline constexpr std::int64_t ticksPerSecond = 10'000'000;
inline constexpr std::int64_t ticksPerDay = 86'400 * ticksPerSecond;
inline constexpr std::int64_t secondsFrom1601To1970 = 11'644'473'600;
// 134774 days, which is 11644473600 / 86400; the division is exact because the span is whole days.
inline constexpr std::int64_t daysFrom1601To1970 = secondsFrom1601To1970 / 86'400;

inline bool endsWithIgnoringCase(std::string_view name, std::string_view lowerAsciiSuffix)
{
    if (name.size() < lowerAsciiSuffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - lowerAsciiSuffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        // Only ASCII A-Z is folded, so the suffix must be given in lower case; bytes of 0x80 and
        // above are compared unchanged.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerAsciiSuffix[i])
            return false;
    }
    return true;
}

} // namespace filetimes::ticks
