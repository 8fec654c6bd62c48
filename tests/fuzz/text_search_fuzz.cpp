// Search normalisation and matching on arbitrary CP932 bytes: the prepared
// matcher finds exactly what the plain search finds, forwards and backwards,
// matches start on characters, folding keeps the character count, and a file
// said to hold no match holds none once searched.
#include "fuzz_check.h"
#include "search/memo_search.h"
#include "search/text_search.h"

#include <cstdint>

using namespace search;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // First byte: length of the search text, taken from the end.
    const qsizetype needleSize = std::min<qsizetype>(static_cast<unsigned char>(raw[0]) % 16,
                                                     raw.size() - 1);
    const QByteArray text = raw.mid(1, raw.size() - 1 - needleSize);
    const QByteArray needle = raw.right(needleSize);

    const QByteArray folded = foldWidth(text);
    FUZZ_CHECK(characterCount(folded) == characterCount(text));
    FUZZ_CHECK(folded.size() <= text.size());

    const qsizetype first = findInText(text, needle, 0, +1);
    FUZZ_CHECK(first >= 0 && first <= text.size());
    FUZZ_CHECK((first == 0) == (needle.isEmpty() || text.isEmpty() || findInText(text, needle, 0, 1) == 0));
    const TextMatcher matcher(needle);
    if (!needle.isEmpty()) {
        FUZZ_CHECK(matcher.first(text) + 1 == first);
        FUZZ_CHECK(findInText(text, needle, 0, 1) == first);
        if (first > 0) {
            const qsizetype length = selectionLength(text, first, needle);
            FUZZ_CHECK(length > 0 && first - 1 + length <= text.size());
            // A match starts on a character: the characters before it are whole.
            FUZZ_CHECK(characterCount(text.left(first - 1)) + characterCount(text.mid(first - 1)) ==
                  characterCount(text));
        }
        const qsizetype last = findInText(text, needle, 0, -1);
        FUZZ_CHECK(matcher.last(text, text.size()) + 1 == last);
        FUZZ_CHECK((last == 0) == (first == 0) && last >= first);
        if (last > 0)
            FUZZ_CHECK(matcher.first(text, last - 1) + 1 == last);
        // Bytes said to hold no match hold none once made into the searched text.
        if (matcher.absentFromFile(text))
            FUZZ_CHECK(matcher.first(searchableText(text)) < 0);
    }

    // A memo file's bytes as searched end with CR LF and hold no NUL.
    const QByteArray searchable = searchableText(raw);
    FUZZ_CHECK(!searchable.contains('\0'));
    FUZZ_CHECK(searchable.isEmpty() || searchable.endsWith("\r\n"));
    return 0;
}
