// The settings panel's actions and the window options it switches.
#include "app/Pmmain.h"

#include "app/settings_panel.h"
#include "platform/cp932.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#if defined(PIRUPO_WITH_DBUS)
#  include <QDBusConnection>
#  include <QDBusConnectionInterface>
#  include <QDBusMessage>
#endif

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
        prompt(Prompt::AppError, {QStringLiteral("エラーが発生しました。"), QStringLiteral("エラー")});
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

// Switches the input method on for a sheet. On Linux that is the running input
// method framework's business over D-Bus (fcitx5); with none running there is
// nothing to switch.
void TfrmPirupoMemo::openIme(QWidget* sheetWidget)
{
    Q_UNUSED(sheetWidget);
#if defined(PIRUPO_WITH_DBUS)
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return;
    const QString fcitx = QStringLiteral("org.fcitx.Fcitx5");
    if (bus.interface()->isServiceRegistered(fcitx)) {
        bus.asyncCall(QDBusMessage::createMethodCall(fcitx, QStringLiteral("/controller"),
                                                     QStringLiteral("org.fcitx.Fcitx.Controller1"),
                                                     QStringLiteral("Activate")));
    }
#endif
}
