/*
 * Decides from the platform name whether keep-on-top can work, and gives the fixed hint texts for
 * the boxes that cannot.
 */
#include "app/window_options.h"

namespace app {

bool canKeepOnTop(const QString& platformName)
{
    // "wayland", "wayland-egl", "wayland-brcm" ...
    return !platformName.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

QString topmostUnavailableHint()
{
    return QStringLiteral("Wayland では使えません（手前に固定するかどうかはデスクトップが決めます）");
}

QString trayUnavailableHint()
{
    return QStringLiteral("タスクトレイ（通知領域）がないため使えません");
}

} // namespace app
