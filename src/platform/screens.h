#pragma once
// The desktop's work areas: each screen's geometry without panels and docks.

#include <QList>
#include <QRect>

namespace platform {

// One rectangle per screen, the primary screen first.
QList<QRect> availableScreenAreas();

} // namespace platform
