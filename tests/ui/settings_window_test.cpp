// The settings panel over the real main window: open, OK, Cancel, folder choice.
#include "support/window_fixture.h"
#include "app/autostart_entry.h"
#include "window/settings_panel.h"

#include <QDeadlineTimer>

#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using app::InfoRecord;
using app::SettingsFileResult;
using app::autostartEntryText;
using app::saveSettingsFile;
using platform::FileOpError;
using platform::Prompt;
using window::SettingsPanel;
using window::TfrmPirupoMemo;

namespace {

// Runs the real window with memos in the temporary home and drives the panel through its buttons.
class SettingsWindow : public WindowFixture {
protected:
    void prepare(int sheetCount = 1, int memos = 3)
    {
        writeSettings(sheetCount);
        // Memo i is named with i zero-padded to two digits (i = 1 gives "200001010001000.TXT") and
        // holds "memo i".
        for (int i = 1; i <= memos; ++i)
            writeFile(memo(QStringLiteral("2000010100%1000.TXT").arg(i, 2, 10, QLatin1Char('0'))),
                      QStringLiteral("memo %1").arg(i).toLatin1());
        ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    }
    // The panel is found by name, and it exists only after the first open.
    SettingsPanel* panel() const { return control<SettingsPanel>("pnlSet"); }
    void open() { QTest::mouseClick(control<QPushButton>("cmdSet"), Qt::LeftButton); }
    void ok() { QTest::mouseClick(control<QPushButton>("cmdOk"), Qt::LeftButton); }
    void cancel() { QTest::mouseClick(control<QPushButton>("cmdCancel"), Qt::LeftButton); }
    // Starts from a default record and overlays the bytes of the settings file, so fields can be
    // read by their offsets.
    InfoRecord savedRecord() const
    {
        InfoRecord r;
        r.overlay(readFile(home.settingsFile()));
        return r;
    }
};

TEST_F(SettingsWindow, OpeningLocksTheMainControlsAndOkAppliesAndSaves)
{
    prepare();
    // Built the first time it opens, not at start-up.
    EXPECT_EQ(window->findChild<SettingsPanel*>(QStringLiteral("pnlSet")), nullptr);
    open();
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(window->settingsPanelOpen());
    // Each of these main-window controls stays disabled while the panel is open.
    for (const char* name : {"memMemo0", "barPosi", "edtSearch", "btnDelete", "cmdSet"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    EXPECT_EQ(control<QLabel>("labInfo")->text(), QStringLiteral(" ぴるぽメモ Ⅲ"));

    control<QRadioButton>("rdoNum3")->setChecked(true);
    // Index 6 of the size list holds "14".
    control<QComboBox>("cmbFontSize")->setCurrentIndex(6);   // "14"
    ok();
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_FALSE(window->settingsPanelOpen());
    EXPECT_TRUE(control("memMemo0")->isEnabled());
    EXPECT_EQ(window->settings().sheetCount, 3);
    EXPECT_EQ(window->settings().fontSize, 14);
    EXPECT_EQ(sheet("memMemo0")->font().pointSize(), 14);
    EXPECT_EQ(sheet("memMemo0")->height(), 117);   // three sheets in a 485-pixel client
    EXPECT_TRUE(control("memMemoP1")->isVisible() == false);   // the blank sheet is the last
    const InfoRecord saved = savedRecord();
    EXPECT_EQ(saved.int32At(InfoRecord::sheetCountOffset), 3);
    EXPECT_EQ(saved.int32At(InfoRecord::fontSizeOffset), 14);
}

TEST_F(SettingsWindow, CancelRestoresAndKeepsTheFontOfTheLastOk)
{
    prepare();
    open();
    // The first OK applies 14; the second visit changes the size, the sheet count and the bin
    // option, then cancels.
    control<QComboBox>("cmbFontSize")->setCurrentIndex(6);
    ok();
    open();
    control<QComboBox>("cmbFontSize")->setCurrentIndex(0);
    control<QRadioButton>("rdoNum2")->setChecked(true);
    control<QCheckBox>("chkTrash")->setChecked(false);
    cancel();
    EXPECT_EQ(window->settings().sheetCount, 1);
    EXPECT_TRUE(window->settings().deleteToRecycleBin);
    // Cancel puts the controls back to what the last OK applied, not to what the window started
    // with.
    EXPECT_EQ(control<QComboBox>("cmbFontSize")->currentText(), "14");
    EXPECT_TRUE(control<QRadioButton>("rdoNum1")->isChecked());
    window->close();
    // Closing writes the settings, and the size saved is the one from the last OK.
    EXPECT_EQ(savedRecord().int32At(InfoRecord::fontSizeOffset), 14);
}

TEST_F(SettingsWindow, OkWithoutChangesStaysOnTheSamePage)
{
    prepare(1, 5);
    control<QSlider>("barPosi")->setValue(2);
    open();
    ok();
    EXPECT_EQ(window->position(), 2);
    // Five memos plus the blank sheet make 6 pages.
    EXPECT_EQ(window->pageCount(), 6);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "memo 2");
}

TEST_F(SettingsWindow, AnotherFolderRebuildsTheListAndGoesToItsBlankSheet)
{
    prepare(1, 5);
    const QString other = home.root() + "/other";
    // The other folder holds one memo: 2 pages, with position 2 on its blank sheet and the memo on
    // the sheet above it.
    writeFile(other + "/a.txt", "other memo");
    control<QSlider>("barPosi")->setValue(2);
    open();
    panel()->setFolder(other);
    ok();
    // The folder is stored with a trailing slash.
    EXPECT_EQ(window->settings().memoFolder, other + "/");
    EXPECT_EQ(window->pageCount(), 2);
    EXPECT_EQ(window->position(), 2);
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "other memo");
    EXPECT_EQ(savedRecord().memoFolder(), other + "/");
}

TEST_F(SettingsWindow, CancelLeavesFolderListAndViewUntouched)
{
    prepare(1, 5);
    control<QSlider>("barPosi")->setValue(3);
    open();
    panel()->setFolder(home.root());
    cancel();
    EXPECT_EQ(window->settings().memoFolder, home.memoFolder());
    // Cancel also resets the panel's folder to the stored one, given back without its trailing
    // slash.
    EXPECT_EQ(panel()->selectedFolder(), home.memoFolder().chopped(1));
    EXPECT_EQ(window->position(), 3);
    EXPECT_EQ(window->pageCount(), 6);
}

TEST_F(SettingsWindow, AFolderInfoDatCannotHoldIsRefusedWithAMessage)
{
    prepare();
    // A folder name of 250 characters, which the settings file cannot hold.
    const QString deep = home.root() + "/" + QString(250, QLatin1Char('d'));
    QDir().mkpath(deep);
    open();
    panel()->setFolder(deep);
    // The refusal is expected before OK, which asks the question.
    prompter.expect(Prompt::FolderRefused);
    ok();
    EXPECT_TRUE(panel()->isVisible());   // still open: nothing was applied
    EXPECT_EQ(window->settings().memoFolder, home.memoFolder());
}

TEST_F(SettingsWindow, AStoredSheetCountOfZeroShowsOneSheet)
{
    // A stored sheet count of 0 is shown and applied as one sheet.
    prepare(0);
    open();
    EXPECT_TRUE(control<QRadioButton>("rdoNum1")->isChecked());
    EXPECT_EQ(window->settings().sheetCount, 1);
}

TEST_F(SettingsWindow, ClosingThePanelLeavesTheFocusAndTheCurrentSheetWhereTheyWere)
{
    prepare(2, 7);
    auto* slider = control<QSlider>("barPosi");
    slider->setValue(7);
    slider->setFocus();
    QApplication::processEvents();
    // Seven memos plus the blank sheet: memo 7 is page 7 of 8.
    ASSERT_EQ(labelText("labPage"), "7/8");
    // Runs once closing with Cancel and once with OK; the checks are the same for both.
    for (const bool withOk : {false, true}) {
        open();
        withOk ? ok() : cancel();
        EXPECT_TRUE(slider->hasFocus());
        EXPECT_EQ(window->currentSlot(), 0);
        EXPECT_EQ(labelText("labPage"), "7/8");
        EXPECT_EQ(sheet("memMemoM1")->palette().color(QPalette::Base), QColor(Qt::white));
    }
}

TEST_F(SettingsWindow, AlwaysOnTopSetsTheWindowFlag)
{
    prepare();
    // The flag changes on the window as it stands: hiding and showing it again
    // lets the window manager place it anew, and its frame shifts it each time.
    struct HideCounter : QObject {
        int hides = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The comparison adds 1 for each Hide event and 0 for any other event.
            hides += e->type() == QEvent::Hide;
            // Returning false lets every event go on to the window.
            return false;
        }
    } counter;
    window->installEventFilter(&counter);
    const QPoint at = window->pos();
    open();
    control<QCheckBox>("chkTop")->setChecked(true);
    ok();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The native window carries the flag too, not only the widget's flags.
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(counter.hides, 0);
    EXPECT_EQ(window->pos(), at);
    open();
    control<QCheckBox>("chkTop")->setChecked(false);
    ok();
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(SettingsWindow, AStoredAlwaysOnTopIsAppliedWhenTheWindowFirstShows)
{
    // A record with the topmost byte set is saved before start, so the flag comes from the file
    // alone.
    QDir().mkpath(home.memoFolder());
    InfoRecord record = InfoRecord::defaults(home.memoFolder());
    record.setByteAt(InfoRecord::topmostOffset, 1);
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->settings().alwaysOnTop);
}

TEST_F(SettingsWindow, ChoicesSurviveARestart)
{
    prepare();
    open();
    control<QRadioButton>("rdoNum3")->setChecked(true);
    control<QComboBox>("cmbFontSize")->setCurrentIndex(6);
    control<QRadioButton>("rdoUpdate")->setChecked(true);
    control<QCheckBox>("chkSmooth")->setChecked(false);
    ok();
    // The close writes the settings, reset destroys the window, and start reads them back in a new
    // window.
    window->close();
    window.reset();
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    EXPECT_EQ(window->settings().sheetCount, 3);
    EXPECT_EQ(window->settings().fontSize, 14);
    // rdoUpdate is stored as sort order 2; the unticked smooth option is stored as 0.
    EXPECT_EQ(window->settings().sortOrder, 2);
    EXPECT_EQ(window->settings().smoothScroll, 0);
    EXPECT_EQ(sheet("memMemo0")->height(), 117);
    open();
    EXPECT_EQ(control<QComboBox>("cmbFontSize")->currentText(), "14");
}

// At start the input method makes the sheet's input context after the focus
// arrives: the request is sent again once it has had time to.
TEST_F(SettingsWindow, TheInputMethodIsAskedAgainAfterTheFirstFocusAtStart)
{
    QDir().mkpath(home.memoFolder());
    InfoRecord record = InfoRecord::defaults(home.memoFolder());
    record.setByteAt(InfoRecord::imeOffset, 1);
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    ASSERT_TRUE(sheet("memMemo0")->hasFocus());
    // The count when the focus first arrives is kept, so the one later request can be told apart.
    const int atFocus = platform->inputMethodRequests;
    EXPECT_GE(atFocus, 1);
    // Polls every 20 ms for up to 5 seconds, until the count changes.
    QDeadlineTimer deadline(5000);
    while (platform->inputMethodRequests == atFocus && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(platform->inputMethodRequests, atFocus + 1);
}

TEST_F(SettingsWindow, TheInputMethodIsOpenedOnSheetFocusOnlyWhenAsked)
{
    prepare(2);
    sheet("memMemoM1")->setFocus();
    QApplication::processEvents();
    // With the option off, focusing a sheet asks nothing of the input method.
    EXPECT_EQ(platform->inputMethodRequests, 0);
    open();
    control<QCheckBox>("chkFepOn")->setChecked(true);
    ok();
    sheet("memMemoM1")->setFocus();
    QApplication::processEvents();
    sheet("memMemo0")->setFocus();
    QApplication::processEvents();
    // After OK with the option on, each of the two sheet focus changes makes one request.
    EXPECT_EQ(platform->inputMethodRequests, 2);
}

TEST_F(SettingsWindow, ASettingsFileThatCannotBeWrittenAtOkIsReportedOnceAndEnds)
{
    prepare();
    open();
    // A folder where info.dat should be: it cannot be written, whoever runs the test.
    ASSERT_TRUE(QFile::remove(home.settingsFile()));
    // A folder made at the settings file's path stops the file from being written.
    ASSERT_TRUE(QDir().mkpath(home.settingsFile()));
    prompter.expect(Prompt::AppError);
    ok();
    EXPECT_FALSE(window->isVisible());
    // Only one question is asked, though the window ends after it.
    EXPECT_EQ(prompter.asked().size(), 1);
}

TEST_F(SettingsWindow, AFullDiskUnderTheSettingsIsReportedAndTheOldFileStays)
{
    prepare();
    const QByteArray before = readFile(home.settingsFile());
    open();
    control<QRadioButton>("rdoNum3")->setChecked(true);
    // The fake file operations refuse the data folder with a no-space error.
    fileOps.refusePath(home.dataFolder(), FileOpError::NoSpace);
    prompter.expect(Prompt::AppError);
    ok();
    EXPECT_FALSE(window->isVisible());
    // The failed write leaves the earlier file byte for byte.
    EXPECT_EQ(readFile(home.settingsFile()), before);
}

TEST_F(SettingsWindow, ASettingsFileThatCannotBeWrittenEndsTheProgramAfterTheMessage)
{
    prepare();
    ASSERT_TRUE(QFile::remove(home.settingsFile()));
    ASSERT_TRUE(QDir().mkpath(home.settingsFile()));   // cannot be written, whoever runs the test
    prompter.expect(Prompt::AppError);
    // close() still gives true after the failed write, and the one message shown is the error
    // text.
    const bool closed = window->close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(prompter.asked().first().second.text, QStringLiteral("エラーが発生しました。"));
}

// The log-on box over the real window: it shows the desktop's entry, and
// only the user's change of it touches the entry; OK and closing do not.
enum class AtStart { None, On, Hidden };
enum class UserDoes { Nothing, Ticks, Unticks };
enum class Then { Absent, Ours, AsBefore };
// One log-on case: the entry at start, the box's expected tick, the user's action, a desktop
// change while the panel is open, and the entry expected afterwards.
struct LogOnWindowCase {
    const char* name;
    AtStart entry;
    bool shown;
    UserDoes user;
    bool desktopTurnsItOffMeanwhile;
    Then after;
};
class LogOnBox : public SettingsWindow, public testing::WithParamInterface<LogOnWindowCase> {};

TEST_P(LogOnBox, FollowsTheUserAndLeavesTheDesktopsChoice)
{
    const LogOnWindowCase& c = GetParam();
    // The log-on entry lives in the autostart folder under the config home.
    const QString entry = home.configHome() + QStringLiteral("autostart/pirupomemo.desktop");
    // The entry text this program writes for its own executable.
    const QByteArray ours = autostartEntryText(QCoreApplication::applicationFilePath());
    if (c.entry != AtStart::None)
        writeFile(entry, c.entry == AtStart::Hidden ? ours + "Hidden=true\n" : ours);
    prepare(); // info.dat says log-on start is on, as it does for every user who never unticked it
    open();
    auto* box = control<QCheckBox>("chkAutorun");
    // The box follows the entry on disk, not the settings file: no entry or a hidden one shows it
    // unticked.
    EXPECT_EQ(box->isChecked(), c.shown);
    EXPECT_EQ(window->settings().autoStart, c.shown);
    if (c.user != UserDoes::Nothing)
        box->setChecked(c.user == UserDoes::Ticks);
    if (c.desktopTurnsItOffMeanwhile)
        writeFile(entry, ours + "Hidden=true\n");
    // The entry as it is just before OK; an empty read stands for no entry.
    const QByteArray before = readFile(entry);
    ok();
    window->close();
    switch (c.after) {
    case Then::Absent:
        EXPECT_FALSE(QFileInfo::exists(entry));
        break;
    case Then::Ours:
        EXPECT_EQ(readFile(entry), ours);
        break;
    case Then::AsBefore:
        // With no user change, the entry must be left exactly as it was, whether present or
        // absent.
        EXPECT_EQ(QFileInfo::exists(entry), !before.isEmpty());
        EXPECT_EQ(readFile(entry), before);
        break;
    }
}

// Only a tick writes the program's own text and only an untick removes the entry; every other case
// leaves it as found.
INSTANTIATE_TEST_SUITE_P(
    Table, LogOnBox,
    testing::Values(
        LogOnWindowCase{"neverTicked", AtStart::None, false, UserDoes::Nothing, false, Then::Absent},
        LogOnWindowCase{"ticked", AtStart::None, false, UserDoes::Ticks, false, Then::Ours},
        LogOnWindowCase{"keptTicked", AtStart::On, true, UserDoes::Nothing, false, Then::AsBefore},
        LogOnWindowCase{"unticked", AtStart::On, true, UserDoes::Unticks, false, Then::Absent},
        LogOnWindowCase{"turnedOffByTheDesktop", AtStart::Hidden, false, UserDoes::Nothing, false, Then::AsBefore},
        LogOnWindowCase{"turnedOffWhileRunning", AtStart::On, true, UserDoes::Nothing, true, Then::AsBefore},
        LogOnWindowCase{"tickedAgain", AtStart::Hidden, false, UserDoes::Ticks, false, Then::Ours}),
    [](const testing::TestParamInfo<LogOnWindowCase>& p) { return std::string(p.param.name); });

TEST_F(SettingsWindow, EscapeCancelsAndEnterAcceptsThePanel)
{
    prepare();
    open();
    auto* panelWidget = panel();
    // Opening puts the focus on a control inside the panel, which the keys below go to.
    ASSERT_TRUE(panelWidget->isAncestorOf(QApplication::focusWidget()));
    control<QRadioButton>("rdoNum3")->setChecked(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(panelWidget->isVisible());
    EXPECT_EQ(window->settings().sheetCount, 1);
    // After Escape the settings button is enabled again, so the panel can be opened a second time.
    EXPECT_TRUE(control<QPushButton>("cmdSet")->isEnabled());

    open();
    control<QRadioButton>("rdoNum2")->setChecked(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(panelWidget->isVisible());
    EXPECT_EQ(window->settings().sheetCount, 2);
}

// The page counter sits on the fixed face colour: its text is fixed too.
TEST_F(SettingsWindow, ThePageCounterKeepsDarkTextUnderADarkTheme)
{
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xEF, 0xEF, 0xEF));
    // The dark palette is set before the window is built, so the window starts under it.
    QApplication::setPalette(dark);
    prepare();
    const QPalette page = control<QLabel>("labPage")->palette();
    // The palette is restored as soon as the label's colours are read, so later tests run with the
    // original one.
    QApplication::setPalette(before);
    // The counter's face and text colours stay fixed whatever the theme.
    EXPECT_EQ(page.color(QPalette::Window), QColor(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(page.color(QPalette::WindowText), QColor(Qt::black));
}

} // namespace
