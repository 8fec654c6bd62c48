#pragma once
// Cutting a long text into slices that a sheet takes one event-loop turn at a time.

#include <QString>
#include <QStringView>

namespace view {

// The end of the slice of `text` that starts at `from` and holds at most
// `maxChars` characters: just after its last line break, or (a line longer
// than a slice) at `maxChars`, moved back off the middle of a surrogate pair.
// The end of `text` when the rest fits. Always past `from` while text remains.
qsizetype sliceEnd(QStringView text, qsizetype from, qsizetype maxChars);

} // namespace view
