// The settings panel's actions and the window options it switches.
#include "app/Pmmain.h"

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


void TfrmPirupoMemo::cmdSetClick()
{
    pnlSet_->show();
    pnlSet_->raise();
    timFileCheck_->stop();
    savedSettings_ = settings_;
    lockMainControls(true);
}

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
    const QString folder = panelFolderCandidate(pnlSet_->state());
    // info.dat holds the folder as CP932 in 260 bytes: a folder it cannot hold
    // would come back as another path at the next start.
    if (!memoFolderFits(folder) ||
        (!cp932::canEncode(folder) && folder != deps_.folders.defaultMemoFolder)) {
        prompt(Prompt::MemoFolderTooLong,
               {QStringLiteral("このフォルダはメモ格納フォルダに指定できません。\r\n%1")
                    .arg(QDir::toNativeSeparators(folder)),
                QStringLiteral("エラー"), Buttons::Ok, Icon::Warning});
        return;
    }
    lockMainControls(false);
    applyPanelSettings();
    if (!saveSettings()) {
        reportAppError();
        closing_ = true;
        exitRequested_ = true;
        close();
        return;
    }
    layoutSheets();
    updateSheetVisibility(pageCount_, position_);
    showPageNumber(position_ + currentSlot_);
    pnlSet_->hide();
    timFileCheck_->start();
}

void TfrmPirupoMemo::cmdCancelClick()
{
    lockMainControls(false);
    settings_ = savedSettings_;
    if (!settingsToPanel()) {
        closing_ = true;
        exitRequested_ = true;
        close();
        return;
    }
    pnlSet_->hide();
    timFileCheck_->start();
}

void TfrmPirupoMemo::showInfoLabel()
{
    pnlSet_->setInfoCaption(QStringLiteral(" ぴるぽメモ Ⅲ"));
}

void TfrmPirupoMemo::openIme(QWidget* sheetWidget)
{
    // The platform switches the focused field, which is this sheet by now.
    if (sheetWidget && sheetWidget->hasFocus())
        deps_.platform->openInputMethod();
}
