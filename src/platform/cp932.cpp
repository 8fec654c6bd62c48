#include "platform/cp932.h"

#ifdef _WIN32
#  include <windows.h>
#else
#  include <iconv.h>
#  include <cerrno>
#endif

#include <mutex>

namespace cp932 {

#ifndef _WIN32
namespace {

// iconv descriptors are not thread-safe; the advert thread decodes too.
struct Converter {
    iconv_t cd;
    std::mutex lock;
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
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char buffer[8192];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(c.cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer), (sizeof buffer - outLeft) / 2);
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
            const QChar first = *reinterpret_cast<const QChar*>(in);
            const size_t units = (first.isHighSurrogate() && inLeft >= 4) ? 4 : 2;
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

#else

QString decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const int n = MultiByteToWideChar(932, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString out(n, Qt::Uninitialized);
    MultiByteToWideChar(932, 0, bytes.constData(), int(bytes.size()),
                        reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
}

QByteArray encode(const QString& text, bool* lossless)
{
    if (lossless)
        *lossless = true;
    if (text.isEmpty())
        return {};
    BOOL usedDefault = FALSE;
    const auto* w = reinterpret_cast<const wchar_t*>(text.utf16());
    const int n = WideCharToMultiByte(932, 0, w, int(text.size()), nullptr, 0, "?", &usedDefault);
    QByteArray out(n, Qt::Uninitialized);
    WideCharToMultiByte(932, 0, w, int(text.size()), out.data(), n, "?", &usedDefault);
    if (lossless)
        *lossless = !usedDefault;
    return out;
}

#endif

bool canEncode(const QString& text)
{
    bool ok = true;
    encode(text, &ok);
    return ok;
}

QString representable(const QString& text)
{
    bool ok = true;
    const QByteArray bytes = encode(text, &ok);
    return ok ? text : decode(bytes);
}

} // namespace cp932
