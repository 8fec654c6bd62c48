// The settings panel's actions and the window options it switches.
#include "app/Pmmain.h"

#include "app/autostart_entry.h"
#include "app/messages.h"
#include "app/settings_panel.h"
#include "platform/cp932.h"
#include "platform/platform_services.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

// Reads the panel, or its stored state when the panel was never built, into settings_. It then
// reapplies what depends on those settings and reloads the sheets at the current position.
void TfrmPirupoMemo::applyPanelSettings()
{
    const SettingsPanelState panel = panelState();
    const Settings chosen = settingsFromPanel(panel, settings_);
    // With no radio checked the focus policies stay as they are. Otherwise sheet(-1) takes Tab
    // focus from two sheets up, and sheet(1) only at three.
    if (panel.sheetRadio >= 1 && panel.sheetRadio <= 3) {
        sheet(-1)->setFocusPolicy(chosen.sheetCount >= 2 ? Qt::StrongFocus : Qt::ClickFocus);
        sheet(1)->setFocusPolicy(chosen.sheetCount == 3 ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // Compared before settings_ is overwritten, so the rescan happens only on a real change.
    const bool folderChanged = chosen.memoFolder != settings_.memoFolder;
    settings_ = chosen;
    if (folderChanged)
        rescanMemoFolder();
    sortMemoList(stack_.memos(), stack_.pageCount(), settings_.sortOrder);
    for (SheetEdit* m : mem_) {
        QFont f = m->font();
        f.setPointSize(settings_.fontSize);
        m->setFont(f);
    }
    setTrayIcon(settings_.trayResident);
    setAlwaysOnTop(settings_.alwaysOnTop);
    showInfoLabel();
    loadSheets(stack_.pageCount(), stack_.position());
}

// Writes settings_ into info_, but the memo folder and font size are taken from the panel. A
// folder that info_ refuses falls back to the current one.
bool TfrmPirupoMemo::saveSettings()
{
    info_.storeSettings(settings_);
    const SettingsPanelState panel = panelState();
    if (!info_.setMemoFolder(panelFolderCandidate(panel)))
        info_.setMemoFolder(settings_.memoFolder);
    info_.setInt32At(InfoRecord::fontSizeOffset, settingsFromPanel(panel, settings_).fontSize);
    const QPoint topLeft = pos();
    // The record takes top, left, height and width, with the assumed frame extras added to the
    // window size.
    info_.setWindowRect({topLeft.y(), topLeft.x(), height() + assumedFrameExtraHeight,
                         width() + assumedFrameExtraWidth});
    settings_.autoStartAsShown = followLogOnStart(settings_.autoStartAsShown, settings_.autoStart);
    return saveSettingsFile(settingsFile_, info_, *deps_.fileOps) == SettingsFileResult::Ok;
}

void TfrmPirupoMemo::cmdSetClick()
{
    // Kept so closing the panel can hand the focus back.
    focusBeforePanel_ = QApplication::focusWidget();
    SettingsPanel* panel = settingsPanel();
    panel->show();
    panel->raise();
    // File checks pause while the panel is open; OK and Cancel restart them, and savedSettings_
    // lets Cancel undo.
    timFileCheck_->stop();
    savedSettings_ = settings_;
    lockMainControls(true);
}

void TfrmPirupoMemo::closeSettingsPanel()
{
    // Back where the user was: hiding the panel with the focus inside it
    // would pass the focus on to the next control in the chain, a sheet.
    if (focusBeforePanel_ && focusBeforePanel_->window() == this && focusBeforePanel_->isEnabled())
        focusBeforePanel_->setFocus(Qt::OtherFocusReason);
    pnlSet_->hide();
}

// Enables or disables all sheets and main controls together, and records whether the panel is
// open.
void TfrmPirupoMemo::lockMainControls(bool lock)
{
    for (SheetEdit* m : mem_)
        m->setEnabled(!lock);
    for (QWidget* w : std::initializer_list<QWidget*>{edtSearch_, btnSchPrev_, btnSchNext_, cmdSet_,
                                                      btnPrev_, btnNext_, barPosi_, btnPrint_,
                                                      btnDelete_, btnCamera_})
        w->setEnabled(!lock);
    settingsOpen_ = lock;
}

void TfrmPirupoMemo::cmdOkClick()
{
    // A refused folder leaves the panel open for another choice; the default memo folder passes
    // even when CP932 cannot encode it.
    const QString folder = panelFolderCandidate(panelState());
    // info.dat holds the folder as CP932 in 260 bytes: a folder it cannot hold
    // would come back as another path at the next start.
    if (!memoFolderFits(folder) ||
        (!cp932::canEncode(folder) && folder != deps_.folders.defaultMemoFolder)) {
        prompt(Prompt::FolderRefused, {QDir::toNativeSeparators(folder)});
        return;
    }
    lockMainControls(false);
    applyPanelSettings();
    // When the settings file cannot be written, the error is reported and the window closes as
    // shutting down.
    if (!saveSettings()) {
        reportAppError();
        ending_ = Ending::ShuttingDown;
        close();
        return;
    }
    // Layout follows the new sheet count before visibility and the page number are refreshed.
    layoutSheets();
    updateSheetVisibility(stack_.pageCount(), stack_.position());
    showPageNumber(stack_.currentEntry());
    closeSettingsPanel();
    timFileCheck_->start();
}

// Restores the settings taken when the panel opened and shows them again; the window closes if
// that fails.
void TfrmPirupoMemo::cmdCancelClick()
{
    lockMainControls(false);
    settings_ = savedSettings_;
    if (!settingsToPanel()) {
        ending_ = Ending::ShuttingDown;
        close();
        return;
    }
    closeSettingsPanel();
    timFileCheck_->start();
}

void TfrmPirupoMemo::showInfoLabel()
{
    if (pnlSet_)
        pnlSet_->setInfoCaption(QStringLiteral(" ぴるぽメモ Ⅲ"));
}

SettingsPanel* TfrmPirupoMemo::settingsPanel()
{
    if (pnlSet_)
        return pnlSet_;
    // Its folder tree and styling cost start-up time for a panel most starts never open.
    pnlSet_ = new SettingsPanel(this);
    pnlSet_->hide();
    // It starts from the state kept while it did not exist, so panelState() reads the same before
    // and after.
    pnlSet_->showState(panelState_);
    connect(pnlSet_, &SettingsPanel::okClicked, this, [this] { cmdOkClick(); });
    connect(pnlSet_, &SettingsPanel::cancelClicked, this, [this] { cmdCancelClick(); });
    connect(pnlSet_, &SettingsPanel::infoClicked, this, [this] { labInfoClick(); });
    showInfoLabel();
    return pnlSet_;
}

SettingsPanelState TfrmPirupoMemo::panelState() const
{
    return pnlSet_ ? pnlSet_->state() : panelState_;
}

void TfrmPirupoMemo::showPanelState(const SettingsPanelState& state)
{
    // Kept even while a panel exists, so the state is still there for a panel built later.
    panelState_ = state;
    if (pnlSet_)
        pnlSet_->showState(state);
}

void TfrmPirupoMemo::openIme(QWidget* sheetWidget)
{
    // The platform switches the focused field, which is this sheet by now.
    if (sheetWidget && sheetWidget->hasFocus())
        deps_.platform->openInputMethod();
}
