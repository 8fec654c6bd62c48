#pragma once
// Which window options the session can carry out, and what the settings
// panel says of one that it cannot.

#include <QString>

namespace app {

// Whether a window can ask to stay above the others: Wayland has no such
// request for ordinary windows (the compositor alone decides the stacking).
bool canKeepOnTop(const QString& platformName);

// The hints of the disabled boxes.
QString topmostUnavailableHint();
QString trayUnavailableHint();

} // namespace app
