// The message boxes of the real prompter as the X server sees them: the title
// a window manager shows is the window's _NET_WM_NAME.
#include "platform/qt_prompter.h"
#include "support/test_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using platform::Buttons;
using platform::Icon;
using platform::Prompt;
using platform::QtPrompter;


namespace {

// "pirupomemo": the name Qt puts where a title is empty.
QApplication& xcbApplication() { return sharedTestApplication("pirupomemo"); }

// Looks up an X atom, waiting for the reply. The reply is released with free, and XCB_ATOM_NONE is
// returned when no reply arrives.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window's _NET_WM_NAME; "(none)" when it has none.
QString netWmName(WId window)
{
    // This uses Qt's own X connection, so the query sees the same windows the application created.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    // The length is counted in 4-byte units, so up to 4096 bytes of UTF8_STRING are read.
    const auto cookie = xcb_get_property(c, 0, static_cast<xcb_window_t>(window),
                                         atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // A missing property comes back with type XCB_ATOM_NONE.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return QStringLiteral("(none)");
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

struct CaptionCase {
    const char* name;
    const char* caption;
    const char* shown;   // the title the window manager gets
};

class PrompterCaption : public testing::TestWithParam<CaptionCase> {
public:
    static void SetUpTestSuite()
    {
        // Chosen before SetUp creates the shared application, since the platform is fixed once it
        // exists.
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "xcb");
    }

protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server: run under xvfb-run for the message-box titles";
        xcbApplication();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
};

TEST_P(PrompterCaption, IsTheTitleTheWindowManagerShows)
{
    const CaptionCase& c = GetParam();
    QString seen;
    bool answered = false;
    // Read the title once the box is on screen, then answer it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Waits until the box has a native window, so winId names a real X window.
        if (!box || !box->isVisible() || !box->windowHandle())
            return;
        poll.stop();
        seen = netWmName(box->winId());
        answered = true;
        // Clicking the first button closes the box so ask returns.
        box->buttons().constFirst()->click();
    });
    poll.start();
    QtPrompter prompter;
    prompter.ask(Prompt::EditedFileOverwritten,
                 {QStringLiteral("question"), QString::fromUtf8(c.caption), Buttons::YesNo,
                  Icon::Warning});
    ASSERT_TRUE(answered);
    EXPECT_EQ(seen.toStdString(), std::string(c.shown));
}

// An empty caption is expected to reach the window manager as a single space.
INSTANTIATE_TEST_SUITE_P(
    Table, PrompterCaption,
    testing::Values(CaptionCase{"none", "", " "}, CaptionCase{"error", "エラー", "エラー"},
                    CaptionCase{"product", "ぴるぽメモ Ⅲ", "ぴるぽメモ Ⅲ"}),
    [](const testing::TestParamInfo<CaptionCase>& i) { return std::string(i.param.name); });

} // namespace
