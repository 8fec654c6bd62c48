/*
 * Lists each screen's work area, panels excluded, with the primary screen first and the rest in
 * Qt's order.
 */
#include "platform/screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    // Skipping the primary keeps it from appearing twice.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

} // namespace platform
