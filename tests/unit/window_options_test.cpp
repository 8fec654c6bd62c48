// Which window options a session can carry out.
#include "app/window_options.h"

#include <gtest/gtest.h>

using app::canKeepOnTop;
using app::topmostUnavailableHint;
using app::trayUnavailableHint;


namespace {

struct TopCase {
    const char* platform;
    bool works;
};
class KeepOnTop : public testing::TestWithParam<TopCase> {};

// Every platform name starting with wayland, including a capitalized Wayland, is expected to rule
// out keeping on top; others such as xcb or offscreen allow it.
TEST_P(KeepOnTop, OnlyWaylandCannot)
{
    EXPECT_EQ(canKeepOnTop(QString::fromLatin1(GetParam().platform)), GetParam().works);
}

INSTANTIATE_TEST_SUITE_P(Table, KeepOnTop,
                         testing::Values(TopCase{"xcb", true}, TopCase{"offscreen", true},
                                         TopCase{"windows", true}, TopCase{"wayland", false},
                                         TopCase{"wayland-egl", false}, TopCase{"Wayland", false}));

// The hints are shown to the user: the topmost one must name Wayland and the tray one must mention
// the tray in Japanese.
TEST(WindowOptionHints, SayWhy)
{
    EXPECT_TRUE(topmostUnavailableHint().contains(QStringLiteral("Wayland")));
    EXPECT_TRUE(trayUnavailableHint().contains(QStringLiteral("トレイ")));
}

} // namespace
