/*
 * Converts between Settings and the panel's value state in both directions, mapping font sizes
 * through FontSizeList by index. Values outside their range leave the other side as it was.
 */
#include "app/settings_panel_state.h"

#include <algorithm>

namespace app {

void settingsToPanelState(const Settings& settings, SettingsPanelState& panel)
{
    // A sheetCount of 4 keeps whichever radio was already checked.
    if (settings.sheetCount >= 1 && settings.sheetCount <= 3)
        panel.sheetRadio = settings.sheetCount;
    if (settings.sortOrder == 1)
        panel.sortByCreation = true;
    else if (settings.sortOrder == 2)
        panel.sortByCreation = false;
    if (settings.smoothScroll == 0)
        panel.smooth = false;
    else if (settings.smoothScroll == 1)
        panel.smooth = true;
    panel.fontIndex = fontIndexForSize(settings.fontSize);
    panel.tray = settings.trayResident;
    panel.imeOn = settings.imeAutoOn;
    panel.topmost = settings.alwaysOnTop;
    panel.trash = settings.deleteToRecycleBin;
    panel.autorun = settings.autoStart;
}

int fontIndexForSize(int points)
{
    for (int i = 0; i < static_cast<int>(FontSizeList.size()); ++i)
        if (FontSizeList[static_cast<size_t>(i)] == points)
            return i;
    return 2;
}

QString panelFolderCandidate(const SettingsPanelState& panel)
{
    // A volume root already ends with its separator.
    if (panel.folder.endsWith(QLatin1Char('/')))
        return panel.folder;
    return panel.folder + QLatin1Char('/');
}

Settings settingsFromPanel(const SettingsPanelState& panel, const Settings& current)
{
    Settings s = current;
    if (panel.sheetRadio >= 1 && panel.sheetRadio <= 3)
        s.sheetCount = panel.sheetRadio;
    s.memoFolder = panelFolderCandidate(panel);
    // Any other smoothScroll value in current is replaced by 0 or 1 here.
    s.smoothScroll = panel.smooth ? 1 : 0;
    s.sortOrder = panel.sortByCreation ? 1 : 2;
    // The index is clamped, so -1 gives the first listed size and an index past the end gives the
    // last.
    s.fontSize = FontSizeList[static_cast<size_t>(std::clamp(
        panel.fontIndex, 0, static_cast<int>(FontSizeList.size()) - 1))];
    s.trayResident = panel.tray;
    s.imeAutoOn = panel.imeOn;
    s.alwaysOnTop = panel.topmost;
    s.deleteToRecycleBin = panel.trash;
    s.autoStart = panel.autorun;
    return s;
}

} // namespace app
