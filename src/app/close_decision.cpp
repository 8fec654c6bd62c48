/*
 * Hides a close in the tray unless ending is forced, keeps the window while sheets stay unsaved,
 * otherwise quits.
 */
#include "app/close_decision.h"

namespace app {

CloseAction decideClose(const CloseState& s)
{
    const bool mustEnd = s.shuttingDown || s.exitRequested || !s.settingsSaved;
    if (!mustEnd && s.trayResident && s.trayIconShown)
        return CloseAction::HideInTray;
    if (!s.sheetsSaved && !s.shuttingDown)
        return CloseAction::KeepOpen;
    return CloseAction::Quit;
}

} // namespace app
