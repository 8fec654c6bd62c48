/*
 * Both functions run encode(); representable() decodes the result only when something was lost.
 */
#include "platform/cp932.h"

namespace cp932 {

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
