/*
 * Geometry of the page-change animation. planScroll sizes the strip, sets the signed per-frame
 * step and clips the first frame's copy to the work area. framePiece trims one frame's source
 * rectangle to the strip's bounds.
 */
#include "view/scroll_animation.h"

#include <algorithm>

namespace view {

ScrollPlan planScroll(int sheetHeight, int sheetWidth, int clientHeight, int newPosition,
                      int oldPosition, const ScreenRect& client, const ScreenRect& workArea)
{
    const int h = sheetHeight, w = sheetWidth, ch = clientHeight;
    ScrollPlan p;
    p.stripWidth = w + 12;
    p.stripHeight = 2 * h + ch - 69;
    p.pictureY = h - 28;
    // This is (H + 16) / 15 rows per frame, so H = 134 gives a step of 10.
    p.step = (h + 16) / 15;
    if (newPosition < oldPosition)
        p.step = -p.step;
    p.upperPieceBottom = h - 28;
    p.lowerPieceTop = p.stripHeight - h + 41;

    // In screen coordinates, then clipped to the work area.
    int dx = client.left + 13, dy = client.top;
    int sx = 0, sy = h - 28;
    int cw = p.stripWidth, chh = ch;
    // Clipping at the top or left moves the destination and the source start by the same amount,
    // so the strip stays aligned with the screen. Clipping at the bottom or right only shrinks the
    // size.
    if (workArea.top > dy) {
        const int d = workArea.top - dy;
        dy += d;
        sy += d;
        chh -= d;
    }
    if (workArea.left > dx) {
        const int d = workArea.left - dx;
        dx += d;
        sx += d;
        cw -= d;
    }
    if (client.bottom > workArea.bottom)
        chh -= client.bottom - workArea.bottom;
    if (dx + cw > workArea.right)
        cw -= dx + cw - workArea.right;
    p.sourceX = sx;
    p.sourceY = sy;
    p.destX = dx - client.left;
    p.destY = dy - client.top;
    p.width = cw;
    p.height = chh;
    return p;
}

FramePiece framePiece(int stripWidth, int stripHeight, int sourceX, int sourceY, int width,
                      int height)
{
    const int left = std::max(sourceX, 0), top = std::max(sourceY, 0);
    const int right = std::min(sourceX + width, stripWidth);
    const int bottom = std::min(sourceY + height, stripHeight);
    // A rectangle that misses the strip gives an all-zero piece.
    if (right <= left || bottom <= top)
        return {};
    return {left - sourceX, top - sourceY, left, top, right - left, bottom - top};
}

} // namespace view
