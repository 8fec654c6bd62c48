#pragma once
// CP932 straight through the C library's iconv, as the program once converted:
// the reference its table codec must agree with, byte for byte.

#include <QByteArray>
#include <QString>

namespace cp932ref {

// Bad or truncated bytes: one U+FFFD each.
QString decode(const QByteArray& bytes);
// What CP932 cannot hold (a surrogate pair counting as one): '?'.
QByteArray encode(const QString& text, bool* lossless = nullptr);

} // namespace cp932ref
