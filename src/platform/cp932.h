#pragma once
// The one CP932 (Shift-JIS, Windows flavour) converter of the program.
// Memo files, info.dat and the advert list are CP932 bytes; Unicode exists only
// at the widget boundary.

#include <QByteArray>
#include <QString>

namespace cp932 {

// Bytes to text. Invalid or truncated sequences become U+FFFD, one per bad byte,
// so a damaged memo still shows everything around the damage.
QString decode(const QByteArray& bytes);

// Text to bytes. A character CP932 cannot hold becomes '?' and `lossless`
// (when given) is set to false; nothing is ever dropped silently.
QByteArray encode(const QString& text, bool* lossless = nullptr);

// True when every character of `text` survives encode() unchanged.
bool canEncode(const QString& text);

// `text` with every character that CP932 cannot hold replaced by what the file
// will hold ('?'), i.e. decode(encode(text)) minus the decoding of good bytes.
QString representable(const QString& text);

} // namespace cp932
