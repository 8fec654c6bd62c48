/*
 * Owns the settings button and the panel it opens over the window. open() stops the watcher, keeps
 * the current settings and focus, and locks the window's other controls under Step::Settings. The
 * panel's OK and cancel buttons lead to ok() and cancel(); both unlock the window, then apply and
 * save the panel's values or restore the kept ones. Both end in close(), which emits closed(), or
 * in failed(), which ends the program. The panel is built on first open, and until then its values
 * live in panelState_, which panelState() and showPanelState() keep in step with it.
 */
#include "window/settings_host.h"

#include "app/autostart_entry.h"
#include "app/window_options.h"
#include "platform/cp932.h"
#include "platform/window_frame.h"
#include "view/sheet_widgets.h"
#include "window/pager.h"
#include "window/search_bar.h"
#include "window/settings_panel.h"
#include "window/sheet_column.h"
#include "window/tray_options.h"
#include "window/watch_runner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

using app::Settings;
using app::SettingsPanelState;
using app::canKeepOnTop;
using app::logOnStartShown;
using app::memoFolderFits;
using app::panelFolderCandidate;
using app::settingsFromPanel;
using app::settingsToPanelState;
using platform::FileOpError;
using platform::Prompt;
using platform::assumedFrameExtraWidth;
using platform::makeFolders;
using store::sortMemoList;
using view::SheetEdit;

namespace window {

using interaction::Step;

namespace {
const QString infoCaption = QStringLiteral(" ぴるぽメモ Ⅲ");
} // namespace

// The button opens the panel, and the panel's folder starts at the home folder until toPanel()
// shows the real one.
SettingsHost::SettingsHost(WindowState& state, Questions& questions, const Owners& owners,
                           QWidget* window)
    : QObject(window), state_(state), questions_(questions), owners_(owners), window_(window)
{
    setObjectName(QStringLiteral("settingsHost"));
    cmdSet_ = new QPushButton(window);
    cmdSet_->setObjectName(QStringLiteral("cmdSet"));
    cmdSet_->setFocusPolicy(Qt::NoFocus);
    cmdSet_->setGeometry(13, 10, 57, 22);
    connect(cmdSet_, &QPushButton::clicked, this, [this] { open(); });
    panelState_.folder = QDir::homePath();
}

void SettingsHost::setCaption(const QFont& font)
{
    cmdSet_->setFont(font);
    cmdSet_->setText(QStringLiteral("設定"));
    cmdSet_->setToolTip(QStringLiteral("設定"));
}

void SettingsHost::apply()
{
    const SettingsPanelState panel = panelState();
    const Settings chosen = settingsFromPanel(panel, state_.settings);
    // Only a radio value from 1 to 3 touches the focus policies. Slot -1 joins the focus keys from
    // 2 sheets on, slot 1 only at 3.
    if (panel.sheetRadio >= 1 && panel.sheetRadio <= 3) {
        owners_.column->sheet(-1)->setFocusPolicy(chosen.sheetCount >= 2 ? Qt::StrongFocus
                                                                         : Qt::ClickFocus);
        owners_.column->sheet(1)->setFocusPolicy(chosen.sheetCount == 3 ? Qt::StrongFocus
                                                                        : Qt::ClickFocus);
    }
    // Compared before the settings are overwritten.
    const bool folderChanged = chosen.memoFolder != state_.settings.memoFolder;
    state_.settings = chosen;
    if (folderChanged) {
        // A new folder starts the stack over from the watcher's new list, and the slider follows
        // without a page change.
        state_.stack.resetTo(owners_.watcher->relist());
        owners_.pager->setRange(state_.stack.pageCount(), state_.stack.position());
    }
    // The newest memos alone are in order already.
    if (state_.listWhole)
        sortMemoList(state_.stack.memos(), state_.stack.pageCount(), state_.settings.sortOrder);
    // Font, tray icon and always-on-top follow the new settings. The current sheets are reloaded
    // last, so they show the new font and order.
    owners_.column->setFontSize(state_.settings.fontSize);
    owners_.tray->setIcon(state_.settings.trayResident);
    owners_.tray->setAlwaysOnTop(state_.settings.alwaysOnTop);
    owners_.column->load();
}

// A missing memo folder is replaced by the default one. The user is told the old path when the
// default exists. When the default must be made and cannot be, the user is told its path and the
// result is false.
bool SettingsHost::toPanel()
{
    Settings& settings = state_.settings;
    SettingsPanelState panel = panelState();
    // The desktop's startup settings may have turned the log-on entry off or deleted it.
    settings.autoStart = settings.autoStartAsShown = logOnStartShown(settings.autoStart);
    settingsToPanelState(settings, panel);
    if (!QFileInfo(settings.memoFolder).isDir()) {
        // The missing path is taken before the folder is overwritten, so the message can name it.
        const QString missing = QDir::toNativeSeparators(settings.memoFolder);
        settings.memoFolder = state_.deps.folders.defaultMemoFolder;
        if (QFileInfo(settings.memoFolder).isDir()) {
            questions_.ask(Prompt::MemoFolderMissing, {missing});
        } else if (makeFolders(*state_.deps.fileOps, settings.memoFolder) != FileOpError::None) {
            questions_.ask(Prompt::CannotWrite, {QDir::toNativeSeparators(settings.memoFolder)});
            return false;
        }
    }
    // The panel shows the folder without its last character, except for a folder of one character.
    panel.folder =
        settings.memoFolder.size() > 1 ? settings.memoFolder.chopped(1) : settings.memoFolder;
    showPanelState(panel);
    return true;
}

// The focus and settings from before are kept for close() and cancel(). The watcher stays stopped
// until close().
void SettingsHost::open()
{
    focusBeforePanel_ = QApplication::focusWidget();
    SettingsPanel* shown = panel();
    shown->show();
    shown->raise();
    owners_.watcher->stop();
    savedSettings_ = state_.settings;
    lockMainControls(true);
}

// Reached only from ok() and cancel(), which the panel's own buttons call, so the panel exists
// here.
void SettingsHost::close()
{
    // Back where the user was: hiding the panel with the focus inside it
    // would pass the focus on to the next control in the chain, a sheet.
    if (focusBeforePanel_ && focusBeforePanel_->window() == window_ &&
        focusBeforePanel_->isEnabled())
        focusBeforePanel_->setFocus(Qt::OtherFocusReason);
    pnlSet_->hide();
    owners_.watcher->resume();
    // Emitted after the watcher resumes, once the panel is out of the way.
    Q_EMIT closed();
}

void SettingsHost::lockMainControls(bool lock)
{
    for (SheetEdit* m : owners_.column->sheets())
        m->setEnabled(!lock);
    for (QWidget* w : std::initializer_list<QWidget*>{
             owners_.search->box(), owners_.search->prevButton(), owners_.search->nextButton(),
             cmdSet_, owners_.pager->prevButton(), owners_.pager->nextButton(),
             owners_.pager->slider(), owners_.column->printButton(), owners_.column->deleteButton(),
             owners_.column->cameraButton()})
        w->setEnabled(!lock);
    // Step::Settings begins only when the settings are not already open, so a second lock does not
    // begin it twice.
    if (lock && !state_.settingsOpen())
        state_.interaction.begin(Step::Settings);
    else if (!lock)
        state_.interaction.end(Step::Settings);
}

// A folder that info.dat cannot hold is refused with the panel still open and locked. Otherwise
// the settings are applied, saved when `save` is set, and the window is laid out again before the
// panel closes.
void SettingsHost::ok()
{
    const QString folder = panelFolderCandidate(panelState());
    // info.dat holds the folder as CP932 in 260 bytes: a folder it cannot hold
    // would come back as another path at the next start.
    if (!memoFolderFits(folder) ||
        (!cp932::canEncode(folder) && folder != state_.deps.folders.defaultMemoFolder)) {
        questions_.ask(Prompt::FolderRefused, {QDir::toNativeSeparators(folder)});
        return;
    }
    // Unlocked before applying, so the controls the settings change are enabled again.
    lockMainControls(false);
    apply();
    // Without a `save` callback nothing is written and the settings count as saved. A failed write
    // asks the owner to end the program, saying so.
    if (save && !save()) {
        Q_EMIT failed(false);
        return;
    }
    // The width passed on adds the window frame's assumed extra width, the same as the window's
    // own frame width.
    owners_.column->layout(window_->height(), window_->width() + assumedFrameExtraWidth);
    owners_.column->updateVisibility();
    owners_.pager->showPageNumber();
    close();
}

void SettingsHost::cancel()
{
    // The kept settings replace whatever the panel changed, and toPanel() shows them again.
    lockMainControls(false);
    state_.settings = savedSettings_;
    if (!toPanel()) {
        Q_EMIT failed(true); // the memo folder's message was said
        return;
    }
    close();
}

// Later calls return the same panel.
SettingsPanel* SettingsHost::panel()
{
    if (pnlSet_)
        return pnlSet_;
    // Its folder tree and styling cost start-up time for a panel most starts never open.
    pnlSet_ = new SettingsPanel(window_);
    pnlSet_->hide();
    // Values set before the panel existed carry over into it.
    pnlSet_->showState(panelState_);
    connect(pnlSet_, &SettingsPanel::okClicked, this, [this] { ok(); });
    connect(pnlSet_, &SettingsPanel::cancelClicked, this, [this] { cancel(); });
    // The info link goes straight through to this object's own signal.
    connect(pnlSet_, &SettingsPanel::infoClicked, this, &SettingsHost::infoClicked);
    pnlSet_->setInfoCaption(infoCaption);
    // The tray as the window knows it (tests run without a tray host).
    pnlSet_->showLimits({canKeepOnTop(QGuiApplication::platformName()), owners_.tray->available()});
    return pnlSet_;
}

// The panel's own values once built, else the values kept for it.
SettingsPanelState SettingsHost::panelState() const
{
    return pnlSet_ ? pnlSet_->state() : panelState_;
}

// The kept values follow the panel, so panelState() is right whether or not the panel is built.
void SettingsHost::showPanelState(const SettingsPanelState& shown)
{
    panelState_ = shown;
    if (pnlSet_)
        pnlSet_->showState(shown);
}

} // namespace window
