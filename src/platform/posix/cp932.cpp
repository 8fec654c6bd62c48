// CP932 by tables made at build time from the C library's converter
// (tools/cp932_tablegen.cpp): the same results as iconv, without loading its
// modules or taking a lock, and several times faster on big memos.
#include "platform/cp932.h"

#include <cstdint>

namespace cp932 {

namespace {
#include "cp932_tables.inc"

// byteKind: 0 for a byte that is no character alone or as a lead.
constexpr std::uint8_t characterByte = 1, leadByte = 2;
constexpr std::uint16_t notEncodable = 0xFFFF;
} // namespace

QString decode(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* to = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype written = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = in[i];
        std::uint16_t unit = QChar::ReplacementCharacter;
        qsizetype used = 1;   // a bad byte becomes one replacement character
        if (byteKind[b] == characterByte) {
            unit = singleByte[b];
        } else if (byteKind[b] == leadByte && i + 1 < n) {
            const std::uint16_t pair = pairs[leadIndex[b] * 256 + in[i + 1]];
            if (pair != 0) {
                unit = pair;
                used = 2;
            }
        }
        to[written++] = QChar(unit);
        i += used;
    }
    out.truncate(written);
    return out;
}

QByteArray encode(const QString& text, bool* lossless)
{
    if (lossless)
        *lossless = true;
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char* to = out.data();
    qsizetype written = 0;
    const QChar* in = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = in[i];
        std::uint16_t code = notEncodable;
        if (c.isSurrogate()) {
            // A pair is one character, and CP932 holds none beyond the basic plane.
            if (c.isHighSurrogate() && i + 1 < n && in[i + 1].isLowSurrogate())
                ++i;
        } else {
            code = encoded[c.unicode()];
        }
        if (code == notEncodable) {
            to[written++] = '?';
            if (lossless)
                *lossless = false;
        } else if (code < 0x100) {
            to[written++] = static_cast<char>(code);
        } else {
            to[written++] = static_cast<char>(code >> 8);
            to[written++] = static_cast<char>(code & 0xFF);
        }
    }
    out.truncate(written);
    return out;
}

} // namespace cp932
