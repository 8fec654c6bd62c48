#pragma once
// The form's face, then its metric match on systems without it: fontconfig
// does not map the Windows name to it by itself.

#include "app/font_families.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace window {

inline QFont formFont(int pixelSize = 12)
{
    static const QStringList families = app::installedFamilies(
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
        QFontDatabase::families());
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace window
