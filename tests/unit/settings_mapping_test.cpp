/*
 * Tests the mapping between the settings panel's control states and Settings in both directions,
 * and the choice of font families to ask for among those the system has. settingsFromPanel takes
 * the current Settings as its base, so fields the panel does not cover come through unchanged.
 */
#include "app/font_families.h"
#include "app/settings_panel_state.h"

#include <gtest/gtest.h>

using app::FontSizeList;
using app::Settings;
using app::SettingsPanelState;
using app::installedFamilies;
using app::settingsFromPanel;
using app::settingsToPanelState;

TEST(SettingsFromPanel, TakesEveryControl)
{
    Settings current;
    current.reservedText = QStringLiteral("kept");
    SettingsPanelState p;
    p.sheetRadio = 3;
    p.sortByCreation = false;
    p.smooth = false;
    p.fontIndex = 9;
    p.tray = false;
    p.imeOn = true;
    p.topmost = true;
    p.trash = false;
    p.autorun = false;
    p.folder = QStringLiteral("/home/u/memo");
    // sortByCreation false gives sort order 2, font index 9 gives size 20, and the folder gains a
    // trailing separator.
    const Settings s = settingsFromPanel(p, current);
    EXPECT_EQ(s.sheetCount, 3);
    EXPECT_EQ(s.sortOrder, 2);
    EXPECT_EQ(s.smoothScroll, 0);
    EXPECT_EQ(s.fontSize, 20);
    EXPECT_FALSE(s.trayResident);
    EXPECT_TRUE(s.imeAutoOn);
    EXPECT_TRUE(s.alwaysOnTop);
    EXPECT_FALSE(s.deleteToRecycleBin);
    EXPECT_FALSE(s.autoStart);
    EXPECT_EQ(s.memoFolder, QStringLiteral("/home/u/memo/"));
    EXPECT_EQ(s.reservedText, QStringLiteral("kept"));
}

TEST(SettingsFromPanel, NoCheckedSheetRadioKeepsTheSheetCount)
{
    Settings current;
    current.sheetCount = 2;
    SettingsPanelState p;
    p.sheetRadio = 0;
    p.folder = QStringLiteral("/");
    const Settings s = settingsFromPanel(p, current);
    EXPECT_EQ(s.sheetCount, 2);
    EXPECT_EQ(s.memoFolder, QStringLiteral("/"));   // a root keeps its one separator
}

TEST(SettingsFromPanel, RoundTripsThroughThePanel)
{
    for (int sheets = 1; sheets <= 3; ++sheets) {
        for (int order = 1; order <= 2; ++order) {
            Settings s;
            s.sheetCount = sheets;
            s.sortOrder = order;
            s.smoothScroll = sheets % 2;
            // Font indexes 3, 6 and 9, so each size is one the list holds.
            s.fontSize = FontSizeList[static_cast<size_t>(sheets * 3)];
            s.trayResident = order == 1;
            s.imeAutoOn = sheets == 2;
            s.alwaysOnTop = order == 2;
            s.deleteToRecycleBin = sheets != 3;
            s.autoStart = sheets == 1;
            s.memoFolder = QStringLiteral("/data/memo/");
            SettingsPanelState p;
            settingsToPanelState(s, p);
            // The folder is set without its separator; settingsFromPanel adds it back, so the
            // result equals s even from a default base.
            p.folder = QStringLiteral("/data/memo");
            EXPECT_EQ(settingsFromPanel(p, Settings{}), s) << sheets << " " << order;
        }
    }
}

TEST(FormFontFamilies, AsksOnlyForTheFamiliesTheSystemHasInTheOrderWanted)
{
    const QStringList wanted = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                QStringLiteral("IPAPGothic")};
    struct Case {
        const char* what;
        QStringList installed;
        QStringList expected;
    };
    const Case cases[] = {
        {"only the metric match", {"DejaVu Sans", "IPAPGothic", "IPAGothic"}, {"IPAPGothic"}},
        {"the Windows face too, listed after it", {"IPAPGothic", "MS PGothic"}, {"MS PGothic", "IPAPGothic"}},
        {"letter case aside", {"ipapgothic"}, {"IPAPGothic"}},
        {"none of them: the system substitutes", {"DejaVu Sans"}, wanted},
        {"no fonts at all", {}, wanted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only installed families are kept, matched without regard to letter case but returned in
        // the wanted spelling and order; when none is installed, the whole wanted list comes back.
        EXPECT_EQ(installedFamilies(wanted, c.installed), c.expected);
    }
}
