#pragma once
// The form's face, then its metric match on systems without it: fontconfig
// does not map the Windows name to it by itself.

#include <QFont>
#include <QStringList>

inline QFont formFont(int pixelSize = 12)
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}
