/*
 * Finds where the next slice of a long text ends, preferring whole lines and keeping surrogate
 * pairs together.
 */
#include "view/text_slices.h"

namespace view {

qsizetype sliceEnd(QStringView text, qsizetype from, qsizetype maxChars)
{
    if (text.size() - from <= maxChars)
        return text.size();
    const qsizetype limit = from + maxChars;
    const qsizetype lineBreak = text.lastIndexOf(u'\n', limit - 1);
    if (lineBreak >= from)
        return lineBreak + 1;
    // From 0 with maxChars 4 and a pair at indices 3 and 4, the slice ends at 3.
    if (text[limit - 1].isHighSurrogate() && text[limit].isLowSurrogate() && limit - 1 > from)
        return limit - 1;
    return limit;
}

} // namespace view
