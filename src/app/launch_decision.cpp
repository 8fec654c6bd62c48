/*
 * Turns the command line and three settings into the start-up action: a log-on launch ends at once
 * unless both auto-start and tray residence are on.
 */
#include "app/launch_decision.h"

namespace app {

bool isManualStart(const QStringList& arguments)
{
    return !(arguments.size() > 1 && arguments.at(1) == QLatin1String("startup"));
}

LaunchAction decideLaunch(bool manualStart, bool autoStart, bool trayResident, bool trayAvailable)
{
    if (!manualStart) {
        if (!autoStart || !trayResident)
            return LaunchAction::Terminate;
        // A wanted log-on launch with no tray shows its window.
        return trayAvailable ? LaunchAction::StayInTray : LaunchAction::Show;
    }
    return trayResident && trayAvailable ? LaunchAction::ShowWithTray : LaunchAction::Show;
}

} // namespace app
