/*
 * Filters wanted font families to installed ones, case-insensitively, returning the whole wanted
 * list when none match.
 */
#include "app/font_families.h"

namespace app {

QStringList installedFamilies(const QStringList& wanted, const QStringList& installed)
{
    QStringList found;
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive))
            found << family;
    }
    return found.isEmpty() ? wanted : found;
}

} // namespace app
