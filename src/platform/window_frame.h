#pragma once
// Window sizes are kept and laid out as outer rectangles, frame included;
// these are the frame sizes assumed for that, so controls sit in the same
// place whatever decorations the window manager draws.

namespace platform {

inline constexpr int assumedFrameExtraWidth = 8;
inline constexpr int assumedFrameExtraHeight = 27;

} // namespace platform
