/*
 * Checks the close decision against a table of situations, where each row builds a state from six
 * flags and names whether the window hides in the tray, quits or stays open.
 */
#include "app/close_decision.h"

#include <gtest/gtest.h>

using app::CloseAction;
using app::CloseState;
using app::decideClose;

// The name is streamed into the failure message, so a failing row can be told apart from the
// others.
struct CloseCase {
    const char* name;
    CloseState state;
    CloseAction action;
};

class CloseTable : public testing::TestWithParam<CloseCase> {};

TEST_P(CloseTable, Decides)
{
    EXPECT_EQ(decideClose(GetParam().state), GetParam().action) << GetParam().name;
}

namespace {
// The arguments follow CloseState's member order. Every member is a bool, so swapping two would
// still compile and would quietly test a different situation.
CloseState state(bool shuttingDown, bool exitRequested, bool sheetsSaved, bool settingsSaved,
                 bool tray, bool icon)
{
    return {shuttingDown, exitRequested, sheetsSaved, settingsSaved, tray, icon};
}
} // namespace

// The rows show that a shutdown quits even with an unsaved sheet. An exit request with an unsaved
// sheet keeps the window open. Hiding needs the tray, the icon and saved settings together, and an
// unsaved sheet does not prevent it.
INSTANTIATE_TEST_SUITE_P(
    Table, CloseTable,
    testing::Values(
        CloseCase{"close box, resident", state(false, false, true, true, true, true), CloseAction::HideInTray},
        CloseCase{"resident, unsaved sheet still hides", state(false, false, false, true, true, true),
                  CloseAction::HideInTray},
        CloseCase{"resident but no icon", state(false, false, true, true, true, false), CloseAction::Quit},
        CloseCase{"not resident", state(false, false, true, true, false, true), CloseAction::Quit},
        CloseCase{"tray exit", state(false, true, true, true, true, true), CloseAction::Quit},
        CloseCase{"settings unwritable", state(false, false, true, false, true, true), CloseAction::Quit},
        CloseCase{"unsaved sheet keeps it open", state(false, false, false, true, false, false),
                  CloseAction::KeepOpen},
        CloseCase{"tray exit with an unsaved sheet", state(false, true, false, true, true, true),
                  CloseAction::KeepOpen},
        CloseCase{"shutdown with an unsaved sheet", state(true, true, false, true, true, true),
                  CloseAction::Quit},
        CloseCase{"shutdown", state(true, false, true, true, true, true), CloseAction::Quit}));
