// The settings panel's actions and the window options it switches.
#include "window/Pmmain.h"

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

using interaction::Step;

namespace {
// The text shown at the top of the panel's info link.
const QString infoCaption = QStringLiteral(" ぴるぽメモ Ⅲ");
} // namespace

// Takes the panel's values as the new settings and puts them in force on the sheets, the memo
// list, the tray and the window.
void TfrmPirupoMemo::applyPanelSettings()
{
    const SettingsPanelState panel = panelState();
    const Settings chosen = settingsFromPanel(panel, state_.settings);
    // Only a radio value from 1 to 3 touches the focus policies. The side sheets join the focus
    // keys only when the chosen sheet count includes them: slot -1 from 2 sheets on, slot 1 at 3.
    if (panel.sheetRadio >= 1 && panel.sheetRadio <= 3) {
        column_->sheet(-1)->setFocusPolicy(chosen.sheetCount >= 2 ? Qt::StrongFocus : Qt::ClickFocus);
        column_->sheet(1)->setFocusPolicy(chosen.sheetCount == 3 ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // Compared before the settings are overwritten, which would hide the change.
    const bool folderChanged = chosen.memoFolder != state_.settings.memoFolder;
    state_.settings = chosen;
    if (folderChanged) {
        // A new folder starts the stack over from the watcher's new list. The slider follows the
        // stack without a page change of its own.
        state_.stack.resetTo(watcher_->relist());
        pager_->setRange(state_.stack.pageCount(), state_.stack.position());
    }
    sortMemoList(state_.stack.memos(), state_.stack.pageCount(), state_.settings.sortOrder);
    column_->setFontSize(state_.settings.fontSize);
    tray_->setIcon(state_.settings.trayResident);
    tray_->setAlwaysOnTop(state_.settings.alwaysOnTop);
    // The current sheets are reloaded last, so they show the new font and order.
    column_->load();
}

// Writes the settings, the panel's folder and font size, and the window's place into info_, then
// into the settings file.
bool TfrmPirupoMemo::saveSettings()
{
    info_.storeSettings(state_.settings);
    const SettingsPanelState panel = panelState();
    // A folder that info_ refuses leaves the folder already in force in its place.
    if (!info_.setMemoFolder(panelFolderCandidate(panel)))
        info_.setMemoFolder(state_.settings.memoFolder);
    info_.setInt32At(InfoRecord::fontSizeOffset, settingsFromPanel(panel, state_.settings).fontSize);
    const QPoint topLeft = pos();
    // Stored as top, left, height, width, with the window frame's assumed extra size added to the
    // height and width.
    info_.setWindowRect({topLeft.y(), topLeft.x(), height() + assumedFrameExtraHeight,
                         width() + assumedFrameExtraWidth});
    state_.settings.autoStartAsShown =
        followLogOnStart(state_.settings.autoStartAsShown, state_.settings.autoStart);
    // True only when the file write reports Ok.
    return saveSettingsFile(settingsFile_, info_, *state_.deps.fileOps) == SettingsFileResult::Ok;
}

// Shows the settings in the panel. A missing memo folder is replaced by the default folder, which
// is made if needed; false when it can be neither found nor made.
bool TfrmPirupoMemo::settingsToPanel()
{
    Settings& settings = state_.settings;
    SettingsPanelState panel = panelState();
    // The desktop's startup settings may have turned the log-on entry off or deleted it.
    settings.autoStart = settings.autoStartAsShown = logOnStartShown(settings.autoStart);
    settingsToPanelState(settings, panel);
    // If the default folder already exists, the user is told the memo folder was missing. If it
    // must be made and cannot be, CannotWrite ends the program.
    if (!QFileInfo(settings.memoFolder).isDir()) {
        settings.memoFolder = state_.deps.folders.defaultMemoFolder;
        if (QFileInfo(settings.memoFolder).isDir()) {
            questions_.ask(Prompt::MemoFolderMissing);
        } else if (makeFolders(*state_.deps.fileOps, settings.memoFolder) != FileOpError::None) {
            questions_.ask(Prompt::CannotWrite);
            return false;
        }
    }
    // The panel shows the folder without its last character, except for a folder of one character.
    panel.folder = settings.memoFolder.size() > 1 ? settings.memoFolder.chopped(1) : settings.memoFolder;
    showPanelState(panel);
    return true;
}

// Opens the panel and stops the watcher. It keeps the focus and settings from before, for the
// return and for cancel, and locks the window's other controls.
void TfrmPirupoMemo::cmdSetClick()
{
    focusBeforePanel_ = QApplication::focusWidget();
    SettingsPanel* panel = settingsPanel();
    panel->show();
    panel->raise();
    watcher_->stop();
    // cmdCancelClick restores these when the panel is cancelled.
    savedSettings_ = state_.settings;
    lockMainControls(true);
}

void TfrmPirupoMemo::closeSettingsPanel()
{
    // Back where the user was: hiding the panel with the focus inside it
    // would pass the focus on to the next control in the chain, a sheet.
    if (focusBeforePanel_ && focusBeforePanel_->window() == this && focusBeforePanel_->isEnabled())
        focusBeforePanel_->setFocus(Qt::OtherFocusReason);
    pnlSet_->hide();
    watcher_->resume();
    // Runs once the panel is hidden and the watcher is running again.
    runPutOff();
}

// Enables or disables the sheets and the window's buttons, slider and search box together, and
// begins or ends Step::Settings with them.
void TfrmPirupoMemo::lockMainControls(bool lock)
{
    for (SheetEdit* m : column_->sheets())
        m->setEnabled(!lock);
    for (QWidget* w : std::initializer_list<QWidget*>{
             search_->box(), search_->prevButton(), search_->nextButton(), cmdSet_,
             pager_->prevButton(), pager_->nextButton(), pager_->slider(), column_->printButton(),
             column_->deleteButton(), column_->cameraButton()})
        w->setEnabled(!lock);
    // Step::Settings begins only when the settings are not already open, so a second lock does not
    // begin it twice.
    if (lock && !state_.settingsOpen())
        state_.interaction.begin(Step::Settings);
    else if (!lock)
        state_.interaction.end(Step::Settings);
}

// Refuses a folder that info.dat cannot hold and leaves the panel open. Otherwise it unlocks,
// applies, saves, lays out the window again and closes the panel. A failed save reports the error
// and ends the program.
void TfrmPirupoMemo::cmdOkClick()
{
    const QString folder = panelFolderCandidate(panelState());
    // info.dat holds the folder as CP932 in 260 bytes: a folder it cannot hold
    // would come back as another path at the next start.
    if (!memoFolderFits(folder) ||
        (!cp932::canEncode(folder) && folder != state_.deps.folders.defaultMemoFolder)) {
        questions_.ask(Prompt::FolderRefused, {QDir::toNativeSeparators(folder)});
        return;
    }
    // Unlocked before applying, so the controls the settings change are enabled again first.
    lockMainControls(false);
    applyPanelSettings();
    if (!saveSettings()) {
        reportAppError();
        state_.interaction.begin(Step::ShuttingDown);
        close();
        return;
    }
    // The layout follows the sheet count and font size just applied.
    column_->layout(height(), frameWidth());
    column_->updateVisibility();
    pager_->showPageNumber();
    closeSettingsPanel();
}

// Restores the settings from when the panel opened and shows them again. If the memo folder can
// neither be found nor made, the program ends.
void TfrmPirupoMemo::cmdCancelClick()
{
    lockMainControls(false);
    state_.settings = savedSettings_;
    if (!settingsToPanel()) {
        state_.interaction.begin(Step::ShuttingDown);
        close();
        return;
    }
    closeSettingsPanel();
}

// Builds the panel on first use; each later call returns the same one.
SettingsPanel* TfrmPirupoMemo::settingsPanel()
{
    if (pnlSet_)
        return pnlSet_;
    // Its folder tree and styling cost start-up time for a panel most starts never open.
    pnlSet_ = new SettingsPanel(this);
    pnlSet_->hide();
    // The values set before the panel existed carry over into it.
    pnlSet_->showState(panelState_);
    connect(pnlSet_, &SettingsPanel::okClicked, this, [this] { cmdOkClick(); });
    connect(pnlSet_, &SettingsPanel::cancelClicked, this, [this] { cmdCancelClick(); });
    connect(pnlSet_, &SettingsPanel::infoClicked, this, [this] { labInfoClick(); });
    pnlSet_->setInfoCaption(infoCaption);
    // The tray as the window knows it (tests run without a tray host).
    pnlSet_->showLimits({canKeepOnTop(QGuiApplication::platformName()), tray_->available()});
    return pnlSet_;
}

// Read from the panel once it is built, else from the values kept for it.
SettingsPanelState TfrmPirupoMemo::panelState() const
{
    return pnlSet_ ? pnlSet_->state() : panelState_;
}

// The kept values stay in step with the panel, so they hold whether or not it is built.
void TfrmPirupoMemo::showPanelState(const SettingsPanelState& state)
{
    panelState_ = state;
    if (pnlSet_)
        pnlSet_->showState(state);
}
