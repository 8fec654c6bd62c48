#pragma once
// What the settings panel's controls hold, as a value. The window puts the
// settings on it and takes them back from it; the panel's widgets only mirror it.

#include "app/info_record.h"

#include <QString>

namespace app {

struct SettingsPanelState {
    int sheetRadio = 1;        // 1..3 for rdoNum1..3; 0 when none is checked
    bool sortByCreation = true; // rdoCreate checked (else rdoUpdate)
    bool smooth = true;        // chkSmooth
    int fontIndex = 2;         // cmbFontSize entry, " 9"
    bool tray = true;          // chkJochu
    bool imeOn = false;        // chkFepOn
    bool topmost = false;      // chkTop
    bool trash = true;         // chkTrash
    bool autorun = true;       // chkAutorun
    QString folder;            // dirList selection, without the trailing separator
};

// Puts the settings on the panel. Values outside their range leave the matching
// control as it is; an out-of-range smoothScroll is also left in `settings`.
void settingsToPanelState(const Settings& settings, SettingsPanelState& panel);

// The settings the panel's controls stand for; what the panel has no control
// for (and a sheet count with no radio button checked) stays as in `current`.
Settings settingsFromPanel(const SettingsPanelState& panel, const Settings& current);

// The font-size entry for a size, or entry 2 (" 9") when the size is not listed.
int fontIndexForSize(int points);

// The folder a panel selection stands for: the selection plus the separator.
QString panelFolderCandidate(const SettingsPanelState& panel);

} // namespace app
