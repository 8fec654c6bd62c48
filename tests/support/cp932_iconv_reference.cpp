/*
 * Converts between CP932 bytes and QString through two process-wide iconv descriptors, one per
 * direction, each made on first use and held behind its own mutex because a descriptor carries
 * conversion state between calls. Each call resets that state, then converts through an 8 KB
 * buffer, looping while iconv reports E2BIG. On any other failure it appends one replacement
 * (U+FFFD when decoding, '?' when encoding), steps past the bad input, resets the state and goes
 * on.
 */
#include "support/cp932_iconv_reference.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace cp932ref {

namespace {

struct Converter {
    iconv_t cd;
    std::mutex lock;
    // When iconv_open fails, cd holds (iconv_t)-1, and the destructor then leaves it unclosed.
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() { if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd); }
};

Converter& toUnicode() { static Converter c("UTF-16LE", "CP932"); return c; }
Converter& fromUnicode() { static Converter c("CP932", "UTF-16LE"); return c; }

} // namespace

QString decode(const QByteArray& bytes)
{
    Converter& c = toUnicode();
    std::lock_guard guard(c.lock);
    QString out;
    out.reserve(bytes.size());
    // Resetting first keeps a previous call's unfinished shift state from touching this input.
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char buffer[8192];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(c.cd, &in, &inLeft, &outPtr, &outLeft);
        // The output is UTF-16LE, two bytes per QChar, so the byte count is halved: 6 bytes
        // written append 3 characters.
        out.append(reinterpret_cast<const QChar*>(buffer), (sizeof buffer - outLeft) / 2);
        // E2BIG only means the buffer filled; the loop appends it and resumes where iconv stopped.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL: one bad byte becomes one replacement character.
            out.append(QChar(QChar::ReplacementCharacter));
            ++in;
            --inLeft;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

QByteArray encode(const QString& text, bool* lossless)
{
    Converter& c = fromUnicode();
    std::lock_guard guard(c.lock);
    if (lossless)
        *lossless = true;
    QByteArray out;
    out.reserve(text.size() * 2);
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    // The QString's UTF-16 code units go in as raw bytes, two per unit.
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    char buffer[8192];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(c.cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - outLeft));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // Skip one whole character: a surrogate pair counts as one.
            const QChar* at = reinterpret_cast<const QChar*>(in);
            // inLeft is checked before at[1] is read, so a lone high surrogate at the very end
            // skips just its own 2 bytes.
            const size_t units =
                (at[0].isHighSurrogate() && inLeft >= 4 && at[1].isLowSurrogate()) ? 4 : 2;
            in += units;
            inLeft -= units;
            out.append('?');
            if (lossless)
                *lossless = false;
            iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

} // namespace cp932ref
