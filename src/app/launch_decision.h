#pragma once
#include <QStringList>

namespace app {

// True unless the first argument is exactly "startup" (a log-on launch).
bool isManualStart(const QStringList& arguments);

enum class LaunchAction {
    Terminate,      // a log-on launch that is not wanted: end at once, save nothing
    StayInTray,     // tray icon, window hidden
    ShowWithTray,   // tray icon and window
    Show,           // window only
};

// With no system tray to be had, nothing may stay hidden where nobody can reach
// it: a tray launch shows its window instead.
LaunchAction decideLaunch(bool manualStart, bool autoStart, bool trayResident, bool trayAvailable);

} // namespace app
