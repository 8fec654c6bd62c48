#pragma once
// What a close request of the main window comes to.

namespace app {

enum class CloseAction {
    HideInTray,   // the program stays resident
    KeepOpen,     // an edited sheet could not be written: its text exists only there
    Quit,
};

struct CloseState {
    bool shuttingDown = false;    // log-off, a signal, an exception: nothing may hold it up
    bool exitRequested = false;   // the tray menu's exit, a failed settings file
    bool sheetsSaved = true;
    bool settingsSaved = true;
    bool trayResident = false;
    bool trayIconShown = false;
};

CloseAction decideClose(const CloseState& s);

} // namespace app
