// The settings panel widget on its own: what it shows, what it gives back,
// where its controls sit, and the memo folder chooser.
#include "window/settings_panel.h"
#include "app/window_options.h"
#include "platform/accessible_widgets.h"
#include "support/temp_home.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <ostream>
#include <tuple>

using app::SettingsPanelState;
using app::topmostUnavailableHint;
using app::trayUnavailableHint;
using platform::installAccessibleWidgets;
using window::SettingsPanel;

// Google Test picks up this overload when it prints a QString in a failure message, so the text
// appears in quotes.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One QApplication serves every test in the binary; it is made when the first fixture is built,
// and the accessible widgets are installed right after it.
QApplication& testApplication()
{
    // QApplication keeps referring to argc and argv for as long as it lives, so both are static.
    static int argc = 1;
    static char name[] = "settings-panel-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own statics are gone before a static
    // QApplication would be.
    static auto* app = [] {
        auto* a = new QApplication(argc, argv);
        installAccessibleWidgets();
        return a;
    }();
    return *app;
}

// Polls with a deadline; the file system model loads on its own thread.
template <typename Predicate>
bool eventually(Predicate done)
{
    // qWaitFor keeps processing events while it polls, and it gives false once 10 000 ms have
    // passed.
    return QTest::qWaitFor(done, 10000);
}

// Packing every field into a tuple lets one EXPECT_EQ compare the whole state and print each field
// when they differ.
auto fields(const SettingsPanelState& s)
{
    return std::tuple(s.sheetRadio, s.sortByCreation, s.smooth, s.fontIndex, s.tray, s.imeOn,
                      s.topmost, s.trash, s.autorun, s.folder);
}

// Every test gets a fresh 447×485 parent; the panel is a child of that parent and is deleted with
// it.
class Panel : public testing::Test {
protected:
    Panel() { testApplication(); }

    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        parent->resize(447, 485);
        panel = new SettingsPanel(parent.get());
    }

    template <typename W>
    W* control(const char* name) const
    {
        // A missing control is reported under its object name rather than failing with no context.
        W* w = parent->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A folder under the temporary home, made on disk.
    QString makeFolder(const QString& relative) const
    {
        // mkpath also makes any folders in between; cleanPath gives the form in which the panel's
        // answers are compared.
        const QString path = home.root() + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return QDir::cleanPath(path);
    }

    QString treeCurrent() const
    {
        // An empty string means the tree has nothing selected yet, which is different from any
        // folder path.
        auto* tree = control<QTreeView>("dirList");
        const auto* model = static_cast<QFileSystemModel*>(tree->model());
        return tree->currentIndex().isValid() ? model->filePath(tree->currentIndex()) : QString();
    }

    // Members are destroyed in reverse order, so the widgets go before the temporary home does.
    TempHome home;
    std::unique_ptr<QWidget> parent;
    SettingsPanel* panel = nullptr;
};

// The fields follow SettingsPanelState in order; the folder is relative to the temporary home.
struct StateCase {
    const char* what;
    int sheetRadio;
    bool sortByCreation, smooth;
    int fontIndex;
    bool tray, imeOn, topmost, trash, autorun;
    const char* folder;
};

// Only the case name is printed when a parameter is reported.
void PrintTo(const StateCase& c, std::ostream* os)
{
    *os << c.what;
}

class PanelRoundTrip : public Panel, public testing::WithParamInterface<StateCase> {};

TEST_P(PanelRoundTrip, ShowsAStateAndGivesItBack)
{
    const StateCase& c = GetParam();
    SettingsPanelState wanted{c.sheetRadio, c.sortByCreation, c.smooth, c.fontIndex, c.tray,
                              c.imeOn, c.topmost, c.trash, c.autorun,
                              makeFolder(QString::fromUtf8(c.folder))};
    // Every control starts from the other value, so one left unset shows up.
    SettingsPanelState other{c.sheetRadio % 3 + 1, !c.sortByCreation, !c.smooth,
                             9 - c.fontIndex, !c.tray, !c.imeOn, !c.topmost, !c.trash,
                             !c.autorun, makeFolder(QStringLiteral("elsewhere"))};
    // For the "defaults" case, the opposite state has radio 2 instead of 1 and font index 7
    // instead of 2; radio 0 maps to 1, and font 9 maps to 0.
    panel->showState(other);
    // The opposite state must round-trip first, so a failure below can only come from showing the
    // wanted one.
    ASSERT_EQ(fields(panel->state()), fields(other));

    panel->showState(wanted);
    EXPECT_EQ(fields(panel->state()), fields(wanted));
}

// The cases cover radio values 0 to 3, font indexes 0 and 9 at both ends, and a folder name with
// non-ASCII letters and a space.
INSTANTIATE_TEST_SUITE_P(
    States, PanelRoundTrip,
    testing::Values(
        StateCase{"defaults", 1, true, true, 2, true, false, false, true, true, "Documents/memo"},
        StateCase{"no_sheet_radio_smallest_font", 0, false, false, 0, false, true, true, false,
                  false, "a"},
        StateCase{"three_sheets_largest_font", 3, true, false, 9, true, true, false, false, true,
                  "deep/er/folder"},
        StateCase{"two_sheets_update_order", 2, false, true, 5, false, false, true, true, false,
                  "メモ 帳"}),
    [](const testing::TestParamInfo<StateCase>& param) { return std::string(param.param.what); });

TEST_F(Panel, SheetRadiosStayExclusiveAfterShowingNone)
{
    // sheetRadio 0 leaves every sheet-count radio unticked.
    SettingsPanelState none;
    none.sheetRadio = 0;
    panel->showState(none);
    for (const char* name : {"rdoNum1", "rdoNum2", "rdoNum3"})
        EXPECT_FALSE(control<QRadioButton>(name)->isChecked()) << name;

    // Once none is ticked, clicking 2 and then 3 must still untick 2.
    control<QRadioButton>("rdoNum2")->click();
    control<QRadioButton>("rdoNum3")->click();
    EXPECT_FALSE(control<QRadioButton>("rdoNum2")->isChecked());
    EXPECT_EQ(panel->state().sheetRadio, 3);
}

TEST_F(Panel, FontSizeListHoldsTheTenSizesOnly)
{
    auto* combo = control<QComboBox>("cmbFontSize");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    // Single-digit sizes carry a leading space, and index 6 is "14", the index the window tests
    // use.
    EXPECT_EQ(entries, QStringList({" 6", " 8", " 9", "10", "11", "12", "14", "16", "18", "20"}));
    // Not editable, so no size outside this list can be entered.
    EXPECT_FALSE(combo->isEditable());
}

TEST_F(Panel, ControlsSitWhereTheFormPutsThem)
{
    // geometry() is relative to each control's own parent widget.
    const struct {
        const char* name;
        QRect rect;
    } places[] = {
        {"pnlSet", {40, 8, 233, 421}},   {"labInfo", {8, 8, 217, 13}},
        {"gbxMemo", {12, 228, 205, 153}}, {"drvList", {8, 16, 189, 18}},
        {"dirList", {8, 36, 185, 109}},  {"chkAutorun", {20, 204, 157, 13}},
        {"cmdOk", {80, 388, 65, 25}},    {"cmdCancel", {152, 388, 65, 25}},
    };
    for (const auto& p : places)
        EXPECT_EQ(control<QWidget>(p.name)->geometry(), p.rect) << p.name;
    EXPECT_EQ(panel->frameShape(), QFrame::Panel);
    EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(panel->lineWidth(), 2);
    // Plain text, so the caption is never read as rich text.
    EXPECT_EQ(control<QLabel>("labInfo")->textFormat(), Qt::PlainText);
}

TEST_F(Panel, CheckBoxesCarryTheirCaptions)
{
    const struct {
        const char* name;
        const char* caption;
    } captions[] = {
        {"chkSmooth", "リアル表示"},
        {"chkJochu", "タスクバーに常駐"},
        {"chkFepOn", "日本語入力を自動ON"},
        {"chkTop", "常に手前に表示する"},
        {"chkTrash", "削除メモはゴミ箱に"},
        {"chkAutorun", "Windowsと共に自動起動"},
    };
    for (const auto& c : captions)
        EXPECT_EQ(control<QCheckBox>(c.name)->text(), QString::fromUtf8(c.caption)) << c.name;
}

TEST_F(Panel, ButtonsAndTheInfoLabelRaiseTheirSignals)
{
    QSignalSpy ok(panel, &SettingsPanel::okClicked);
    QSignalSpy cancel(panel, &SettingsPanel::cancelClicked);
    QSignalSpy info(panel, &SettingsPanel::infoClicked);
    // The parent is shown so the clicks reach visible widgets.
    parent->show();

    QTest::mouseClick(control<QPushButton>("cmdOk"), Qt::LeftButton);
    EXPECT_EQ(std::tuple(ok.count(), cancel.count(), info.count()), std::tuple(1, 0, 0));
    QTest::mouseClick(control<QPushButton>("cmdCancel"), Qt::LeftButton);
    EXPECT_EQ(std::tuple(ok.count(), cancel.count(), info.count()), std::tuple(1, 1, 0));
    QTest::mouseClick(control<QLabel>("labInfo"), Qt::LeftButton);
    EXPECT_EQ(std::tuple(ok.count(), cancel.count(), info.count()), std::tuple(1, 1, 1));
    // A right click on the label is not a click on it.
    QTest::mouseClick(control<QLabel>("labInfo"), Qt::RightButton);
    EXPECT_EQ(info.count(), 1);
}

// Escape cancels and Enter accepts from anywhere in the panel; a focused
// button takes Enter for itself; the product label takes Enter and Space.
struct KeyCase {
    const char* name;
    const char* focus; // object name of the control with the focus
    int key;
    Qt::KeyboardModifiers modifiers;
    // Expected counts of the okClicked, cancelClicked and infoClicked signals after the one key.
    int ok, cancel, info;
};
class PanelKeys : public Panel, public testing::WithParamInterface<KeyCase> {};

TEST_P(PanelKeys, CancelAcceptOrPress)
{
    const KeyCase& c = GetParam();
    QSignalSpy ok(panel, &SettingsPanel::okClicked);
    QSignalSpy cancel(panel, &SettingsPanel::cancelClicked);
    QSignalSpy info(panel, &SettingsPanel::infoClicked);
    parent->show();
    // The window is made active and the test waits for the focus, because it can arrive only after
    // pending events have been processed.
    QApplication::setActiveWindow(parent.get());
    QWidget* target = control<QWidget>(c.focus);
    target->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }, 5000)) << c.focus;
    // The key goes to the focused control itself; the int field is cast back to Qt::Key.
    QTest::keyClick(target, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(std::tuple(ok.count(), cancel.count(), info.count()), std::tuple(c.ok, c.cancel, c.info));
}

// Keypad Enter counts as Enter, while Ctrl+Return raises none of the three signals.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelKeys,
    testing::Values(
        KeyCase{"escapeOnACheckBox", "chkSmooth", Qt::Key_Escape, Qt::NoModifier, 0, 1, 0},
        KeyCase{"returnOnACheckBox", "chkSmooth", Qt::Key_Return, Qt::NoModifier, 1, 0, 0},
        KeyCase{"keypadEnterOnTheSizes", "cmbFontSize", Qt::Key_Enter, Qt::KeypadModifier, 1, 0, 0},
        KeyCase{"escapeInTheFolderTree", "dirList", Qt::Key_Escape, Qt::NoModifier, 0, 1, 0},
        KeyCase{"returnOnARadio", "rdoCreate", Qt::Key_Return, Qt::NoModifier, 1, 0, 0},
        KeyCase{"returnOnOk", "cmdOk", Qt::Key_Return, Qt::NoModifier, 1, 0, 0},
        KeyCase{"returnOnCancel", "cmdCancel", Qt::Key_Return, Qt::NoModifier, 0, 1, 0},
        KeyCase{"escapeOnOk", "cmdOk", Qt::Key_Escape, Qt::NoModifier, 0, 1, 0},
        KeyCase{"returnOnTheProductLabel", "labInfo", Qt::Key_Return, Qt::NoModifier, 0, 0, 1},
        KeyCase{"spaceOnTheProductLabel", "labInfo", Qt::Key_Space, Qt::NoModifier, 0, 0, 1},
        KeyCase{"ctrlReturnIsNotEnter", "chkSmooth", Qt::Key_Return, Qt::ControlModifier, 0, 0, 0}),
    [](const testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST_F(Panel, OkIsTheDefaultButtonAndTheProductLabelIsReachedByTab)
{
    EXPECT_TRUE(control<QPushButton>("cmdOk")->isDefault());
    // focusPolicy is a set of flags; only the Tab bit is checked.
    EXPECT_TRUE(control<QLabel>("labInfo")->focusPolicy() & Qt::TabFocus);
}

TEST_F(Panel, ShowingItPutsTheFocusInside)
{
    parent->show();
    QApplication::setActiveWindow(parent.get());
    // At (300, 440) the button lies below the panel, which ends at y = 8 + 421 = 429.
    auto* outside = new QPushButton(parent.get());
    outside->setGeometry(300, 440, 40, 20);
    outside->show();
    // The panel is hidden and the focus is moved outside it first, so the show below has to pull
    // the focus in.
    panel->hide();
    outside->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside->hasFocus(); }, 5000));
    panel->show();
    EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));
}

// Every control shows a name of its own and its role to assistive tools.
struct NameCase {
    // Object name, expected accessible name, and expected role.
    const char* object;
    const char* name;
    QAccessible::Role role;
};
class PanelAccessible : public Panel, public testing::WithParamInterface<NameCase> {};

TEST_P(PanelAccessible, NamesAndRoles)
{
    // The caption starts with a space, while the expected name for labInfo has none.
    panel->setInfoCaption(QStringLiteral(" ぴるぽメモ Ⅲ"));
    parent->show();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control<QWidget>(GetParam().object));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(a->role(), GetParam().role);
}

// The product label is exposed as a link, not as a plain label.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelAccessible,
    testing::Values(NameCase{"pnlSet", "設定", QAccessible::Pane},
                    NameCase{"cmbFontSize", "フォントサイズ", QAccessible::ComboBox},
                    NameCase{"drvList", "ドライブ", QAccessible::ComboBox},
                    NameCase{"dirList", "メモ格納フォルダ", QAccessible::Tree},
                    NameCase{"labInfo", "ぴるぽメモ Ⅲ", QAccessible::Link},
                    NameCase{"cmdOk", "ＯＫ", QAccessible::Button},
                    NameCase{"chkAutorun", "Windowsと共に自動起動", QAccessible::CheckBox}),
    [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.object); });

TEST_F(Panel, TheProductLabelOffersAPressAction)
{
    // Pressing the label through accessibility must raise infoClicked just as a click does.
    panel->setInfoCaption(QStringLiteral(" ぴるぽメモ Ⅲ"));
    parent->show();
    QSignalSpy info(panel, &SettingsPanel::infoClicked);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control<QLabel>("labInfo"));
    ASSERT_NE(a, nullptr);
    QAccessibleActionInterface* actions = a->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("ホームページへ"));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(info.count(), 1);
}

// Options the session cannot carry out are disabled with a hint, shown
// unticked, and the settings behind them are kept as they were given.
TEST_F(Panel, OptionsThatCannotWorkAreDisabledWithAHintAndKept)
{
    // The state starts from its defaults, then the folder and both options the limits will block
    // are set.
    SettingsPanelState given;
    given.folder = home.root();
    given.tray = true;
    given.topmost = true;
    // With both limits false, neither option can work in this session.
    panel->showLimits({false, false});
    panel->showState(given);
    auto* top = control<QCheckBox>("chkTop");
    auto* tray = control<QCheckBox>("chkJochu");
    EXPECT_FALSE(top->isEnabled());
    EXPECT_FALSE(tray->isEnabled());
    EXPECT_FALSE(top->isChecked());
    EXPECT_FALSE(tray->isChecked());
    EXPECT_EQ(top->toolTip(), topmostUnavailableHint());
    EXPECT_EQ(tray->toolTip(), trayUnavailableHint());
    // The panel still gives back the settings it was shown, though the boxes show them unticked.
    EXPECT_TRUE(panel->state().topmost);
    EXPECT_TRUE(panel->state().tray);

    // Once the options can work again, the kept ticks come back and the hints are cleared.
    panel->showLimits({true, true});
    EXPECT_TRUE(top->isEnabled() && top->isChecked() && top->toolTip().isEmpty());
    EXPECT_TRUE(tray->isEnabled() && tray->isChecked() && tray->toolTip().isEmpty());
    top->setChecked(false);
    panel->showLimits({false, true});
    EXPECT_FALSE(panel->state().topmost) << "the user's last choice is what is kept";
}

TEST_F(Panel, SetFolderSelectsItInTheTreeOnceLoaded)
{
    // Enough siblings sorting in before it to push it out of view if the
    // tree did not follow it.
    for (int i = 0; i < 30; ++i)
        makeFolder(QStringLiteral("memos/a%1").arg(i, 2, 10, QLatin1Char('0')));
    // The 30 folders a00 to a29 sort before "zz", which makes 31 rows under "memos".
    const QString folder = makeFolder(QStringLiteral("memos/zz"));
    parent->show();

    // The trailing slash is given here, yet the answer is the cleaned path without it.
    panel->setFolder(folder + QLatin1Char('/'));
    EXPECT_EQ(panel->selectedFolder(), folder);

    // Loaded means the folder's siblings are listed; indexes are looked up
    // afresh each time, as the model may drop a node and make it again.
    auto* tree = control<QTreeView>("dirList");
    EXPECT_TRUE(eventually([&] {
        // 31 rows under the current index's parent means every sibling has been listed.
        return treeCurrent() == folder && tree->model()->rowCount(tree->currentIndex().parent()) == 31;
    })) << treeCurrent().toStdString();
    EXPECT_EQ(panel->selectedFolder(), folder);
    // The volume list shows the entry that holds it: the home entry here.
    EXPECT_EQ(control<QComboBox>("drvList")->currentData().toString(), QDir::homePath());
    // The tree may scroll only after loading, so visibility is polled as well.
    EXPECT_TRUE(eventually([&] {
        return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()));
    }));
}

TEST_F(Panel, AFolderNotThereYetIsGivenBackAndSelectedOnceItAppears)
{
    // The folder does not exist yet: the panel gives the path back as given, and the tree selects
    // nothing.
    const QString later = home.root() + QStringLiteral("/later");
    panel->setFolder(later);
    EXPECT_EQ(panel->selectedFolder(), later);
    EXPECT_EQ(treeCurrent(), QString());

    // Once the folder exists on disk, the model lists it and the panel selects it.
    makeFolder(QStringLiteral("later"));
    EXPECT_TRUE(eventually([&] { return treeCurrent() == later; }));
    EXPECT_EQ(panel->selectedFolder(), later);
}

TEST_F(Panel, PickingInTheTreeOrTheVolumeListReplacesTheGivenFolder)
{
    const QString missing = home.root() + QStringLiteral("/missing");
    const QString picked = makeFolder(QStringLiteral("picked"));
    parent->show();
    panel->setFolder(missing);
    ASSERT_EQ(panel->selectedFolder(), missing);

    auto* tree = control<QTreeView>("dirList");
    // The root's children are scanned anew on every call because rows appear as the model loads;
    // the rectangle is empty until the row is there.
    const auto pickedRect = [&] {
        for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row) {
            const QModelIndex child = tree->model()->index(row, 0, tree->rootIndex());
            if (child.data().toString() == QLatin1String("picked"))
                return tree->visualRect(child);
        }
        return QRect();
    };
    ASSERT_TRUE(eventually([&] { return !pickedRect().isEmpty(); }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pickedRect().center());
    EXPECT_EQ(panel->selectedFolder(), picked);

    // The missing folder is given again, so the volume choice below replaces a given folder rather
    // than a picked one.
    panel->setFolder(missing);
    auto* volumes = control<QComboBox>("drvList");
    // The root entry is found by its item data, the root path.
    const int root = volumes->findData(QDir::rootPath());
    ASSERT_GE(root, 0);
    // Choosing a volume roots the tree at it, and that volume's path becomes the answer.
    volumes->setCurrentIndex(root);
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    EXPECT_EQ(model->filePath(tree->rootIndex()), QDir::rootPath());
    EXPECT_EQ(panel->selectedFolder(), QDir::rootPath());
}

TEST_F(Panel, APickedFolderStaysTheAnswerWhenItDisappears)
{
    makeFolder(QStringLiteral("aaa"));
    const QString clicked = makeFolder(QStringLiteral("bbb"));
    const QString chosen = makeFolder(QStringLiteral("ccc"));
    makeFolder(QStringLiteral("ddd"));
    parent->show();
    panel->setFolder(home.root());
    auto* tree = control<QTreeView>("dirList");
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    const auto row = [&](const QString& path) { return model->index(path); };
    // Waits until the row for bbb both exists and takes visible space before clicking it.
    ASSERT_TRUE(eventually([&] { return row(clicked).isValid() && !tree->visualRect(row(clicked)).isEmpty(); }));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row(clicked)).center());
    ASSERT_EQ(panel->selectedFolder(), clicked);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row(chosen)).center());
    ASSERT_EQ(panel->selectedFolder(), chosen);

    ASSERT_TRUE(QDir(chosen).removeRecursively());
    // The model drops the row for the removed folder, yet the last pick stays the answer.
    EXPECT_TRUE(eventually([&] { return !row(chosen).isValid(); }));
    EXPECT_EQ(panel->selectedFolder(), chosen);
}

// With PANEL_SCREENSHOT=<file.png> set, saves the panel as it looks on a
// window-sized grey parent, for looking at while changing the styling.
TEST_F(Panel, Screenshot)
{
    const QString path = qEnvironmentVariable("PANEL_SCREENSHOT");
    // Without the environment variable the test is skipped, not failed.
    if (path.isEmpty())
        GTEST_SKIP() << "set PANEL_SCREENSHOT to a PNG path to take one";
    QPalette grey = parent->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    parent->setPalette(grey);
    parent->setAutoFillBackground(true);
    panel->setInfoCaption(QStringLiteral(" ぴるぽメモ Ⅲ"));
    // "folder 0" to "folder 4" sort before "pirupomemo": six names under Documents.
    for (int i = 0; i < 5; ++i)
        makeFolder(QStringLiteral("Documents/folder %1").arg(i));
    const QString folder = makeFolder(QStringLiteral("Documents/pirupomemo"));
    SettingsPanelState s;
    s.folder = folder;
    panel->showState(s);
    parent->show();
    // Loaded and sorted, as the user sees it a moment later.
    auto* tree = control<QTreeView>("dirList");
    ASSERT_TRUE(eventually([&] {
        const QModelIndex documents = tree->currentIndex().parent();
        QStringList names;
        for (int row = 0; row < tree->model()->rowCount(documents); ++row)
            names << tree->model()->index(row, 0, documents).data().toString();
        return treeCurrent() == folder && names.size() == 6 &&
               std::is_sorted(names.begin(), names.end()) &&
               tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()));
    }));
    // grab() renders the parent and all its children; save() gives false if the file cannot be
    // written.
    EXPECT_TRUE(parent->grab().save(path));
}

} // namespace
