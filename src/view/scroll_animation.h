#pragma once
// Geometry of the page-change animation: a strip holding a picture of the
// sheet column, extended above and below by painted pieces of the hidden
// neighbours, shown through a window that moves one sheet pitch in 14 frames.

namespace view {

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom exclusive
};

struct ScrollPlan {
    int stripWidth = 0;   // BW = W + 12
    int stripHeight = 0;  // BH = 2H + CH - 69
    int pictureY = 0;     // where the picture of the client area goes in the strip: H - 28
    int step = 0;         // strip rows per frame; negative when paging back
    // First frame: strip (sourceX, sourceY) shows at client (destX, destY), width x height.
    int sourceX = 0, sourceY = 0;
    int destX = 0, destY = 0;
    int width = 0, height = 0;
    // Where the painted neighbour pieces start in the strip.
    int upperPieceBottom = 0;  // memo piece: rows 0 .. H - 28
    int lowerPieceTop = 0;     // memo piece: rows BH - H + 41 .. BH
};

inline constexpr int scrollFrames = 14;
inline constexpr int scrollPauseMs = 10;

// H, W: the centre sheet's size; CH: client height; client: the client area on
// the screen; workArea: the screen minus task bars (the copy is clipped to it).
ScrollPlan planScroll(int sheetHeight, int sheetWidth, int clientHeight, int newPosition,
                      int oldPosition, const ScreenRect& client, const ScreenRect& workArea);

// The part of a frame's source rectangle (x, y, width, height in the strip)
// that lies on the strip, and where it goes in the frame. Rows or columns
// past the strip stay background; the rest keeps its place.
struct FramePiece {
    int destX = 0, destY = 0;
    int sourceX = 0, sourceY = 0;
    int width = 0, height = 0;   // 0 when nothing of the strip is in the frame
    bool operator==(const FramePiece&) const = default;
};
FramePiece framePiece(int stripWidth, int stripHeight, int sourceX, int sourceY, int width,
                      int height);

} // namespace view
