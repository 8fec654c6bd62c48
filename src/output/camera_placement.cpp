#include "output/camera_placement.h"

#include <algorithm>

namespace output {

QRect fitWindowInArea(const QRect& outer, const QRect& area, bool centre)
{
    if (area.isEmpty())
        return outer;
    QRect r(outer.topLeft(), QSize(std::min(outer.width(), area.width()),
                                   std::min(outer.height(), area.height())));
    if (centre) {
        r.moveCenter(area.center());
        // An odd leftover rounds the centre up; keep the whole window inside.
    }
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

} // namespace output
