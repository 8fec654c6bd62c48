// Memo bytes to sheet text and back: whatever a file holds, the sheet text has
// only "\n" breaks, writing it gives CR LF bytes without a NUL, text read from
// a file is saved back as it was read, and a second save changes nothing.
#include "fuzz_check.h"
#include "store/memo_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = memofile::decodeMemo(raw);
    FUZZ_CHECK(!text.contains(QLatin1Char('\r')) && !text.contains(QChar(0)));

    bool lossless = false;
    const QByteArray bytes = memofile::encodeMemo(text, &lossless);
    FUZZ_CHECK(!bytes.contains('\0'));
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Every LF follows a CR, every CR comes before an LF (trail bytes are never either).
        if (bytes[i] == '\n')
            FUZZ_CHECK(i > 0 && bytes[i - 1] == '\r');
        if (bytes[i] == '\r')
            FUZZ_CHECK(i + 1 < bytes.size() && bytes[i + 1] == '\n');
    }
    const QString back = memofile::decodeMemo(bytes);
    if (lossless)
        FUZZ_CHECK(back == text);
    FUZZ_CHECK(back.size() == text.size());
    // Saving what was read a second time changes nothing more.
    FUZZ_CHECK(memofile::encodeMemo(back) == bytes);

    // The same bytes as text typed on a sheet (UTF-16 from the input). A few
    // characters are held as their one-way CP932 equivalent (U+2014 as U+2015,
    // U+00A5 as the backslash), so what is pinned is that the first save settles it: the
    // file read back and saved again gives the same bytes.
    const QString typed = QString::fromUtf16(reinterpret_cast<const char16_t*>(data),
                                             static_cast<qsizetype>(size / 2));
    bool typedLossless = false;
    const QByteArray typedBytes = memofile::encodeMemo(typed, &typedLossless);
    FUZZ_CHECK(!typedBytes.contains('\0'));
    const QString reread = memofile::decodeMemo(typedBytes);
    FUZZ_CHECK(memofile::encodeMemo(reread) == typedBytes);
    if (typedLossless) {
        QString breaks = typed;
        breaks.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        breaks.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        FUZZ_CHECK(reread.size() == breaks.size()); // one character for one
    }
    return 0;
}
