#pragma once
// Which of a font's wanted families to ask for.

#include <QStringList>

namespace app {

// The `wanted` families that `installed` holds (letter case aside), in the
// order wanted; all of `wanted` when it holds none, so the font system's own
// substitutes still apply. A family the system lacks costs a substitution
// lookup each time a font with it is first used.
QStringList installedFamilies(const QStringList& wanted, const QStringList& installed);

} // namespace app
