/*
 * Checks the launch rules: isManualStart reads the argument list to tell a start by hand from a
 * log-on launch, and decideLaunch turns the manual, autoStart, tray and trayAvailable flags into
 * one LaunchAction. The first test pins the argument rule. A parameterised table then runs each
 * flag combination through decideLaunch.
 */
#include "app/launch_decision.h"

#include <gtest/gtest.h>

using app::LaunchAction;
using app::decideLaunch;
using app::isManualStart;

namespace {

TEST(LaunchDecision, OnlyTheExactFirstArgumentStartupIsALogOnLaunch)
{
    // Only argument index 1 is looked at, and it must be lowercase "startup" exactly. Extra
    // arguments after it still make a log-on launch, while other letter case or a later position
    // counts as manual.
    EXPECT_TRUE(isManualStart({QStringLiteral("pirupomemo")}));
    EXPECT_FALSE(isManualStart({QStringLiteral("pirupomemo"), QStringLiteral("startup")}));
    EXPECT_FALSE(isManualStart({QStringLiteral("p"), QStringLiteral("startup"), QStringLiteral("x")}));
    EXPECT_TRUE(isManualStart({QStringLiteral("p"), QStringLiteral("Startup")}));
    EXPECT_TRUE(isManualStart({QStringLiteral("p"), QStringLiteral("STARTUP")}));
    EXPECT_TRUE(isManualStart({QStringLiteral("p"), QStringLiteral("x"), QStringLiteral("startup")}));
}

struct Case {
    bool manual, autoStart, tray, trayAvailable;
    LaunchAction expected;
};

class Decision : public testing::TestWithParam<Case> {};

TEST_P(Decision, FollowsTheTable)
{
    const Case c = GetParam();
    EXPECT_EQ(decideLaunch(c.manual, c.autoStart, c.tray, c.trayAvailable), c.expected);
}

// Read across the rows: a log-on launch stays in the tray when autoStart and tray are both set and
// otherwise terminates. A manual start shows with the tray when tray is set. The last two rows
// show the window once no tray is available.
INSTANTIATE_TEST_SUITE_P(
    Table, Decision,
    testing::Values(
        Case{false, false, false, true, LaunchAction::Terminate},
        Case{false, false, true, true, LaunchAction::Terminate},
        Case{false, true, true, true, LaunchAction::StayInTray},
        Case{false, true, false, true, LaunchAction::Terminate},
        Case{true, false, true, true, LaunchAction::ShowWithTray},
        Case{true, true, true, true, LaunchAction::ShowWithTray},
        Case{true, false, false, true, LaunchAction::Show},
        Case{true, true, false, true, LaunchAction::Show},
        // Without a tray nothing may stay hidden out of reach.
        Case{false, true, true, false, LaunchAction::Show},
        Case{true, true, true, false, LaunchAction::Show}));

} // namespace
