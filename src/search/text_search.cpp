#include "search/text_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#  include <cpuid.h>
#  include <immintrin.h>
#endif

namespace search {

namespace {

constexpr bool isLead(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The full-width forms of the bytes 32 + k, k = 0..94, as CP932 codes. Index 0,
// the ideographic space, is never folded: it must not match a plain space.
constexpr std::array<std::uint16_t, 95> fullWidthForms = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, // 　！”＃＄％＆’
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, // （）＊＋，－．／
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, // ０-７
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, // ８９：；＜＝＞？
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266, // ＠Ａ-Ｇ
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, // Ｈ-Ｏ
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, // Ｐ-Ｗ
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151, // ＸＹＺ［￥］＾＿
    0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, // ‘ａ-ｇ
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, // ｈ-ｏ
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, // ｐ-ｗ
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,         // ｘｙｚ｛｜｝～
};

constexpr std::uint16_t firstForm = 0x8140;
constexpr std::uint16_t lastForm = 0x829A;

// For codes firstForm..lastForm: the single byte a full-width form stands for,
// 0 for every other code.
constexpr std::array<unsigned char, lastForm - firstForm + 1> foldedByte = [] {
    std::array<unsigned char, lastForm - firstForm + 1> table{};
    for (std::size_t k = 1; k < fullWidthForms.size(); ++k)
        table[fullWidthForms[k] - firstForm] = static_cast<unsigned char>(32 + k);
    return table;
}();

constexpr unsigned char upper(unsigned char b)
{
    return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 32) : b;
}

// The key of a double-byte character: its folded byte (case-folded too), or the
// character itself.
inline std::uint16_t doubleKey(std::uint16_t code)
{
    if (code >= firstForm && code <= lastForm) {
        if (const unsigned char b = foldedByte[code - firstForm])
            return upper(b);
    }
    return code;
}

// Reads the character at `i` of a text of `size` bytes: its key and its size.
inline std::uint16_t keyAt(const unsigned char* p, qsizetype size, qsizetype i, int& bytes)
{
    const unsigned char b = p[i];
    if (isLead(b) && i + 1 < size) {
        bytes = 2;
        return doubleKey(static_cast<std::uint16_t>(b << 8 | p[i + 1]));
    }
    bytes = 1;
    return upper(b);
}

inline qsizetype charSize(const unsigned char* p, qsizetype size, qsizetype i)
{
    return isLead(p[i]) && i + 1 < size ? 2 : 1;
}

inline const unsigned char* bytesOf(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char*>(v.data());
}

} // namespace

QByteArray foldWidth(QByteArrayView text)
{
    const unsigned char* p = bytesOf(text);
    const qsizetype n = text.size();
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        if (charSize(p, n, i) == 2) {
            const auto code = static_cast<std::uint16_t>(p[i] << 8 | p[i + 1]);
            const unsigned char b =
                code >= firstForm && code <= lastForm ? foldedByte[code - firstForm] : 0;
            if (b)
                out.append(static_cast<char>(b));
            else
                out.append(text.data() + i, 2);
            i += 2;
        } else {
            out.append(text[i]);
            ++i;
        }
    }
    return out;
}

qsizetype characterCount(QByteArrayView text)
{
    const unsigned char* p = bytesOf(text);
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += charSize(p, text.size(), i))
        ++count;
    return count;
}

// ---------------------------------------------------------------------------
// TextMatcher

TextMatcher::TextMatcher(QByteArrayView searchText)
{
    const unsigned char* p = bytesOf(searchText);
    for (qsizetype i = 0; i < searchText.size();) {
        int bytes = 0;
        keys_.push_back(keyAt(p, searchText.size(), i, bytes));
        i += bytes;
    }
    if (keys_.empty())
        return;
    // Making a file's bytes into the searched text only cuts them at a NUL,
    // pairs lone line ends and adds a final CR LF. A character is never split
    // there (a CR or LF byte always ends its character), so the runs of
    // characters between line ends stay as they were; a search text without a
    // CR or LF byte matches only within such runs, alike in both.
    fileBytesDecide_ = !searchText.contains('\r') && !searchText.contains('\n');

    // Every character whose key is the first key: single bytes (a letter in
    // either case by one test), and the full-width forms by their trail byte.
    const auto byte = [](unsigned v) { return static_cast<unsigned char>(v & 0xFF); };
    const std::uint16_t k0 = keys_.front();
    if (k0 < 0x100) {
        if (k0 >= 'A' && k0 <= 'Z')
            probes_.push_back({0x20, byte(k0 | 0x20), false, 0});
        else
            probes_.push_back({0, byte(k0), false, 0});
        for (std::size_t k = 1; k < fullWidthForms.size(); ++k) {
            const std::uint16_t code = fullWidthForms[k];
            if (doubleKey(code) == k0)
                probes_.push_back({0, byte(code), true, byte(code >> 8)});
        }
    } else {
        probes_.push_back({0, byte(k0), true, byte(k0 >> 8)});
    }

    // The second character's forms, tested on the bytes after the first.
    if (keys_.size() < 2)
        return;
    const std::uint16_t k1 = keys_[1];
    next_.any = false;
    if (k1 < 0x100) {
        next_.single = true;
        next_.orMask = k1 >= 'A' && k1 <= 'Z' ? 0x20 : 0;
        next_.value = byte(k1 | next_.orMask);
        for (std::size_t k = 1; k < fullWidthForms.size(); ++k) {
            const std::uint16_t code = fullWidthForms[k];
            if (doubleKey(code) == k1 && next_.doubles < 2)
                next_.pairs[static_cast<std::size_t>(next_.doubles++)] = {byte(code >> 8), byte(code)};
        }
    } else {
        next_.pairs[0] = {byte(k1 >> 8), byte(k1)};
        next_.doubles = 1;
    }
}

namespace {

#if defined(__GNUC__)
namespace baseline {
#include "search/scan_blocks.inc"
} // namespace baseline
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#include "search/scan_blocks.inc"
} // namespace avx2
#pragma GCC pop_options
#endif

#if defined(__GNUC__) && defined(__x86_64__)
// Asked of the processor at the first search: the compiler's own check would
// run its whole processor survey before main at every start, and each such
// question is an exit to the hypervisor on a virtual machine.
bool hasAvx2()
{
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
            return false;
        // The system must save the vector registers' upper halves too.
        unsigned xcr0Low = 0, xcr0High = 0;
        __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        if ((xcr0Low & 0x6) != 0x6)
            return false;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
    }();
    return has;
}
#endif

} // namespace

bool TextMatcher::matchesAt(const unsigned char* text, qsizetype size, qsizetype at) const
{
    qsizetype i = at;
    for (const std::uint16_t key : keys_) {
        if (i >= size)
            return false;
        int bytes = 0;
        if (keyAt(text, size, i, bytes) != key)
            return false;
        i += bytes;
    }
    return true;
}

// Calls onMatch(start) for each match starting at or after `from`, in order,
// until it returns false.
template <class OnMatch>
void TextMatcher::scan(QByteArrayView text, qsizetype from, OnMatch&& onMatch) const
{
    const unsigned char* p = bytesOf(text);
    const qsizetype n = text.size();
    if (keys_.empty() || from >= n)
        return;
    // A position known to start a character, at or before every candidate: the
    // boundary test never walks back past it, so the whole scan stays linear.
    qsizetype known = 0;
    // j may hold the last byte of a character with the first key.
    const auto onHit = [&](qsizetype j) {
        for (const Probe& probe : probes_) {
            if ((p[j] | probe.orMask) != probe.value)
                continue;
            const qsizetype start = probe.trail ? j - 1 : j;
            if (start < from || (probe.trail && p[start] != probe.lead))
                continue;
            // A character starts at `start` when an even number of lead-range
            // bytes lie between it and the last position known to start one
            // (after any byte outside the lead range, a character starts).
            // Below `known` lies only a start already found not to be one.
            bool boundary = false;
            if (start >= known) {
                qsizetype q = start;
                while (q > known && isLead(p[q - 1]))
                    --q;
                boundary = (start - q) % 2 == 0;
                known = boundary ? start : start + 1;
            }
            if (boundary && matchesAt(p, n, start) && !onMatch(start))
                return false;
        }
        return true;
    };

    qsizetype at = from;
    bool stopped = false;
    // The vector loops look one byte back.
    if (at == 0 && !onHit(at++))
        return;
    [[maybe_unused]] const auto blocks = [&]<int ProbeCount>() {
#if defined(__GNUC__) && defined(__x86_64__)
        if (hasAvx2())
            at = avx2::vectorHits<32, ProbeCount>(p, n, at, probes_, next_, onHit, stopped);
#endif
#if defined(__GNUC__)
        if (!stopped)
            at = baseline::vectorHits<16, ProbeCount>(p, n, at, probes_, next_, onHit, stopped);
#endif
    };
    // One probe for most search texts; three for a letter (a, Ａ, ａ).
    switch (probes_.size()) {
    case 1: blocks.template operator()<1>(); break;
    case 2: blocks.template operator()<2>(); break;
    default: blocks.template operator()<3>(); break;
    }
    for (; !stopped && at < n; ++at) {
        if (!onHit(at))
            return;
    }
}

qsizetype TextMatcher::first(QByteArrayView text, qsizetype from) const
{
    qsizetype found = -1;
    scan(text, std::max<qsizetype>(from, 0), [&](qsizetype at) {
        found = at;
        return false;
    });
    return found;
}

qsizetype TextMatcher::last(QByteArrayView text, qsizetype end) const
{
    qsizetype found = -1;
    scan(text.first(std::clamp<qsizetype>(end, 0, text.size())), 0, [&](qsizetype at) {
        found = at;
        return true;
    });
    return found;
}

bool TextMatcher::absentFromFile(QByteArrayView fileBytes) const
{
    return fileBytesDecide_ && first(fileBytes) < 0;
}

// ---------------------------------------------------------------------------

qsizetype findInText(QByteArrayView text, QByteArrayView searchText, qsizetype start,
                     int direction)
{
    if (text.isEmpty() || searchText.isEmpty() || start < 0)
        return 0;
    const TextMatcher matcher(searchText);
    const qsizetype at = direction > 0
                             ? matcher.first(text, start == 0 ? 0 : start - 1)
                             : matcher.last(text, start == 0 ? text.size() : start - 1);
    return at + 1;
}

qsizetype selectionLength(QByteArrayView text, qsizetype position, QByteArrayView searchText)
{
    if (position < 1 || position > text.size())
        return 0;
    const QByteArrayView part = text.sliced(position - 1).first(
        std::min(text.size() - (position - 1), 2 * searchText.size()));
    const unsigned char* p = bytesOf(part);
    qsizetype characters = characterCount(searchText);
    qsizetype i = 0;
    for (; i < part.size() && characters > 0; --characters)
        i += charSize(p, part.size(), i);
    return i;
}

} // namespace search
