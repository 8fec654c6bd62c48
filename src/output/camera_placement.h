#pragma once
// Where the snap-memo window goes on screen. Its form size (517 × 666) is
// taller than a scaled screen's work area (1080 pixels at scale 2 leave about
// 510): it must then shrink, or its title bar and close button end up off
// screen where nobody can reach them.

#include <QRect>

namespace output {

// The window's outer rectangle within `area` (a screen's work area): no
// larger than the area, and moved only as far as needed to lie inside it.
// With `centre`, it is centred in the area instead (the first showing).
// An empty area leaves the rectangle as it is.
QRect fitWindowInArea(const QRect& outer, const QRect& area, bool centre);

} // namespace output
