// The tray icon with a real tray host (trayer) on the X server of the test run.
#include "support/window_fixture.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSystemTrayIcon>

using platform::FileOpError;
using platform::Prompt;
using window::TfrmPirupoMemo;

namespace {

class Tray : public WindowFixture {
public:
    static void SetUpTestSuite()
    {
        // A tray needs a real X server; this must be decided before the application exists.
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "xcb");
    }

protected:
    QProcess host;

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server: run under xvfb-run for the tray tests";
        if (QStandardPaths::findExecutable("trayer").isEmpty())
            GTEST_SKIP() << "no tray host: install trayer for the tray tests";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        host.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                              "--width", "120", "--height", "24"});
        ASSERT_TRUE(host.waitForStarted());
        QDeadlineTimer deadline(10000);
        while (!QSystemTrayIcon::isSystemTrayAvailable() && !deadline.hasExpired())
            QTest::qWait(50);
        ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "the tray host did not come up";
    }
    void TearDown() override
    {
        window.reset();
        if (host.state() != QProcess::NotRunning) {
            host.terminate();
            host.waitForFinished(5000);
        }
    }
    void startWithRealTray()
    {
        ASSERT_EQ(start(true, true), TfrmPirupoMemo::StartOutcome::Running);
    }
};

// The tray host starts after the program, as a desktop panel may at log-on.
class LateTray : public Tray {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X server: run under xvfb-run for the tray tests";
        if (QStandardPaths::findExecutable("trayer").isEmpty())
            GTEST_SKIP() << "no tray host: install trayer for the tray tests";
        if (QSystemTrayIcon::isSystemTrayAvailable())
            GTEST_SKIP() << "a tray is already up on this display";
    }
};

TEST_F(LateTray, ATrayThatComesUpLaterGetsTheIcon)
{
    startWithRealTray();
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->trayIconVisible());

    host.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                          "--width", "120", "--height", "24"});
    ASSERT_TRUE(host.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->trayIconVisible(); }, 10000));
    EXPECT_FALSE(window->close());   // now it hides in the tray
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Tray, TheCloseBoxHidesTheWindowInTheTrayAndTheTrayBringsItBack)
{
    startWithRealTray();
    ASSERT_TRUE(window->trayIconVisible());
    EXPECT_FALSE(window->close());   // only hidden
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->trayIconVisible());
    EXPECT_EQ(readFile(home.settingsFile()).size(), 936);

    window->bringToFront();   // what a tray click and a second launch do
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Tray, UncheckingTrayResidencyRemovesTheIconAndTheCloseBoxThenEnds)
{
    startWithRealTray();
    QTest::mouseClick(control<QPushButton>("cmdSet"), Qt::LeftButton);
    control<QCheckBox>("chkJochu")->setChecked(false);
    QTest::mouseClick(control<QPushButton>("cmdOk"), Qt::LeftButton);
    EXPECT_FALSE(window->trayIconVisible());

    QTest::mouseClick(control<QPushButton>("cmdSet"), Qt::LeftButton);
    control<QCheckBox>("chkJochu")->setChecked(true);
    QTest::mouseClick(control<QPushButton>("cmdOk"), Qt::LeftButton);
    EXPECT_TRUE(window->trayIconVisible());

    QTest::mouseClick(control<QPushButton>("cmdSet"), Qt::LeftButton);
    control<QCheckBox>("chkJochu")->setChecked(false);
    QTest::mouseClick(control<QPushButton>("cmdOk"), Qt::LeftButton);
    EXPECT_TRUE(window->close());   // no tray residency: a real close
}

// The icon's menu, in its order: open, then end the program.
TEST_F(Tray, TheIconsMenuOpensTheWindowAndEndsTheProgram)
{
    startWithRealTray();
    auto* icon = window->findChild<QSystemTrayIcon*>("trayIcon");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->contextMenu(), nullptr);
    const QList<QAction*> items = icon->contextMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("ぴるぽメモⅢを開く"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("ぴるぽメモⅢの終了"));

    window->close();
    ASSERT_FALSE(window->isVisible());
    items[0]->trigger();
    EXPECT_TRUE(window->isVisible());

    QFile::remove(home.settingsFile());
    items[1]->trigger();
    EXPECT_EQ(readFile(home.settingsFile()).size(), 936);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Tray, TheTrayMenusExitEndsEvenWhenHiddenAndSaves)
{
    startWithRealTray();
    window->close();
    ASSERT_FALSE(window->isVisible());
    QFile::remove(home.settingsFile());
    window->Close1Click();
    EXPECT_EQ(readFile(home.settingsFile()).size(), 936);
    EXPECT_FALSE(window->isVisible());
}

// The tray's exit that an unsaved sheet kept open is over: the close box
// then hides the window in the tray again instead of ending the program.
TEST_F(Tray, ATrayExitKeptOpenLeavesTheCloseBoxHidingInTheTray)
{
    startWithRealTray();
    fileOps.refusePath(home.memoFolder(), FileOpError::NoSpace);
    fileOps.refuseToo(home.dataFolder() + "rescued/");
    // Said when the first key cannot make the memo, and again at the exit.
    prompter.expect(Prompt::SaveFailed).expect(Prompt::SaveFailed);
    auto* memo = control<QPlainTextEdit>("memMemo0");
    memo->setFocus();
    typeText(memo, "kept");
    window->Close1Click();
    prompter.verify();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(memo->toPlainText(), "kept");

    fileOps.refusePath({}, FileOpError::None);
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->trayIconVisible());
}

} // namespace
