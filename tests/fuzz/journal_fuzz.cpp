// Arbitrary bytes as a save journal: a journal is read only when whole, what is
// read writes back to a journal that reads the same, and the test for a memo
// left half written by the save accepts exactly the mixes the save can leave.
#include "fuzz_check.h"
#include "store/memo_file.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    memofile::Journal journal;
    if (memofile::parseJournal(raw, journal)) {
        FUZZ_CHECK(!journal.memoPath.isEmpty());
        memofile::Journal again;
        FUZZ_CHECK(memofile::parseJournal(memofile::journalImage(journal), again));
        FUZZ_CHECK(again.memoPath == journal.memoPath && again.bytes == journal.bytes &&
              again.earlier == journal.earlier);
        // Any cut of a journal is refused.
        FUZZ_CHECK(!memofile::parseJournal(raw.left(raw.size() - 1), again));
    }

    // The input split three ways: the memo now, the earlier text, the new text.
    if (size < 2)
        return 0;
    const qsizetype a = static_cast<unsigned char>(raw[0]) % (raw.size() - 1);
    const qsizetype b = a + static_cast<unsigned char>(raw[1]) % (raw.size() - 1 - a);
    const QByteArray rest = raw.mid(2);
    const QByteArray current = rest.left(a), earlier = rest.mid(a, b - a), next = rest.mid(b);
    FUZZ_CHECK(memofile::isInterruptedWrite(earlier, earlier, next));
    FUZZ_CHECK(memofile::isInterruptedWrite(next, earlier, next));
    // A write cut after `cut` bytes: the new text's start over the earlier
    // text, over zeros where room reserved past the earlier end was not yet written.
    const qsizetype cut = std::min(a, next.size());
    QByteArray mixed(std::max(earlier.size(), next.size()), '\0');
    for (qsizetype i = 0; i < mixed.size(); ++i)
        mixed[i] = i < cut ? next[i] : i < earlier.size() ? earlier[i] : '\0';
    FUZZ_CHECK(memofile::isInterruptedWrite(mixed, earlier, next));
    const bool judged = memofile::isInterruptedWrite(current, earlier, next);
    const qsizetype low = std::min(earlier.size(), next.size());
    const qsizetype high = std::max(earlier.size(), next.size());
    if (current.size() < low || current.size() > high ||
        (next.size() <= earlier.size() && current.size() != low && current.size() != high))
        FUZZ_CHECK(!judged);
    // Taken apart byte by byte, a mix has every byte from one of the two texts.
    if (judged)
        for (qsizetype i = 0; i < current.size(); ++i)
            FUZZ_CHECK((i < next.size() && current[i] == next[i]) ||
                  (i < earlier.size() ? current[i] == earlier[i] : current[i] == '\0'));
    return 0;
}
