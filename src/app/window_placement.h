#pragma once
// Where a window saved in info.dat goes when it is shown again: the screens
// may have changed since, and the file may hold anything.

#include "app/info_record.h"

#include <QList>
#include <QRect>

namespace app {

// Fits the saved rectangle (frame included) onto one screen's available area:
// the screen it overlaps most, or the first (the primary) when it overlaps
// none. It keeps its size when that fits and is moved only as far as needed.
// A height of 0 (not placed) and an empty screen list leave it as it is.
WindowRect keepOnScreen(const WindowRect& saved, const QList<QRect>& availableAreas);

} // namespace app
