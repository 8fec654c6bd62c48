// Start-up, showing, settings, tray and shutdown of the main window.
#include "app/Pmmain.h"

#include "app/launch_decision.h"
#include "app/settings_panel.h"
#include "platform/cp932.h"
#include "platform/platform_services.h"
#include "store/memo_file.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

Q_LOGGING_CATEGORY(shellLog, "pirupomemo.shell", QtWarningMsg)

namespace {
const QString productName = QStringLiteral("ぴるぽメモ Ⅲ");
const QString trayTip = QStringLiteral("ぴるぽメモ III");
const QString errorCaption = QStringLiteral("エラー");
} // namespace

TfrmPirupoMemo::StartOutcome TfrmPirupoMemo::FormCreate()
{
    setUpFontsAndCaptions();

    settingsFile_ = deps_.folders.dataFolder + QStringLiteral("info.dat");
    if (!memoFolderFits(deps_.folders.defaultMemoFolder)) {
        prompt(Prompt::MemoFolderTooLong,
               {QStringLiteral("メモフォルダのパスが長すぎます。\r\n%1")
                    .arg(QDir::toNativeSeparators(deps_.folders.defaultMemoFolder)),
                errorCaption, Buttons::Ok, Icon::Critical});
        return StartOutcome::Failed;
    }
    const SettingsFileResult loaded =
        loadSettingsFile(settingsFile_, deps_.folders.defaultMemoFolder, info_);
    if (loaded == SettingsFileResult::ReadFailed || loaded == SettingsFileResult::WriteFailed) {
        reportAppError();
        return StartOutcome::Failed;
    }
    settings_ = info_.toSettings();
    // A default folder CP932 cannot spell (an accented home folder, say) is stored
    // with '?' in it; read back, it still means the default folder.
    if (info_.fieldText(InfoRecord::folderOffset, InfoRecord::folderSize) ==
        cp932::encode(deps_.folders.defaultMemoFolder))
        settings_.memoFolder = deps_.folders.defaultMemoFolder;

    const WindowRect rect = info_.windowRect();
    if (rect.height != 0) {
        move(rect.left, rect.top);
        resize(std::max(1, rect.width - designFrameExtraWidth),
               std::max(1, rect.height - designFrameExtraHeight));
    }

    if (!settingsToPanel())
        return StartOutcome::Failed;

    // A save cut short by a crash or power loss is finished before anything reads the memos.
    memofile::recoverJournals(*deps_.fileOps, deps_.folders.dataFolder);

    rescanMemoFolder();

    const LaunchAction action = decideLaunch(deps_.manualStart, settings_.autoStart,
                                             settings_.trayResident, trayAvailable());
    if (action == LaunchAction::Terminate)
        return StartOutcome::Terminate;

    setWindowTitle(productName + QStringLiteral(" (Ver") + QLatin1String(versionText) +
                   QLatin1Char(')'));
    startupPending_ = false;
    appReady_ = true;

    if (action == LaunchAction::StayInTray || action == LaunchAction::ShowWithTray)
        setTrayIcon(true);
    if (action != LaunchAction::StayInTray) {
        show();
        sheet(0)->setFocus(Qt::OtherFocusReason);
    }
    qCInfo(shellLog, "ready, %d memos", pageCount_ - 1);
    return StartOutcome::Running;
}

bool TfrmPirupoMemo::settingsToPanel()
{
    SettingsPanelState panel = pnlSet_->state();
    settingsToPanelState(settings_, panel);
    if (!QFileInfo(settings_.memoFolder).isDir()) {
        settings_.memoFolder = deps_.folders.defaultMemoFolder;
        if (QFileInfo(settings_.memoFolder).isDir()) {
            prompt(Prompt::MemoFolderMissing,
                   {QStringLiteral("前回までのメモフォルダが存在しません。\r\nデフォルトのメモフォルダに戻します。"),
                    errorCaption});
        } else if (!QDir().mkpath(settings_.memoFolder)) {
            prompt(Prompt::CannotWrite, {QStringLiteral("書き込みができません"), errorCaption});
            return false;
        }
    }
    panel.folder = settings_.memoFolder.size() > 1 ? settings_.memoFolder.chopped(1)
                                                   : settings_.memoFolder;
    pnlSet_->showState(panel);
    showInfoLabel();
    return true;
}

void TfrmPirupoMemo::rescanMemoFolder()
{
    pageCount_ = scanMemoFolder(settings_.memoFolder, memoList_);
    position_ = pageCount_;
    setSliderRange(pageCount_, pageCount_);
}

void TfrmPirupoMemo::setSliderRange(int maximum, int value)
{
    const QSignalBlocker block(barPosi_);
    barPosi_->setMinimum(1);
    barPosi_->setMaximum(maximum);
    barPosi_->setValue(value);
}

void TfrmPirupoMemo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changing the topmost flag re-shows the window from inside FormShow.
    if (!event->spontaneous() && !inFormShow_) {
        inFormShow_ = true;
        FormShow();
        inFormShow_ = false;
    }
}

void TfrmPirupoMemo::FormShow()
{
    timFileCheck_->start();
    applyPanelSettings();
    layoutSheets();
    updateSheetVisibility(pageCount_, position_);
    showPageNumber(position_ + currentSlot_);
    viewReady_ = true;
}

void TfrmPirupoMemo::applyPanelSettings()
{
    const SettingsPanelState panel = pnlSet_->state();
    if (panel.sheetRadio >= 1 && panel.sheetRadio <= 3) {
        settings_.sheetCount = panel.sheetRadio;
        sheet(-1)->setFocusPolicy(settings_.sheetCount >= 2 ? Qt::StrongFocus : Qt::ClickFocus);
        sheet(1)->setFocusPolicy(settings_.sheetCount == 3 ? Qt::StrongFocus : Qt::ClickFocus);
    }
    const QString candidate = panelFolderCandidate(panel);
    if (candidate != settings_.memoFolder) {
        settings_.memoFolder = candidate;
        rescanMemoFolder();
    }
    settings_.smoothScroll = panel.smooth ? 1 : 0;
    settings_.sortOrder = panel.sortByCreation ? 1 : 2;
    sortMemoList(memoList_, pageCount_, settings_.sortOrder);
    settings_.fontSize = FontSizeList[static_cast<size_t>(panel.fontIndex)];
    for (SheetEdit* m : mem_) {
        QFont f = m->font();
        f.setPointSize(settings_.fontSize);
        m->setFont(f);
    }
    settings_.trayResident = panel.tray;
    setTrayIcon(settings_.trayResident);
    settings_.imeAutoOn = panel.imeOn;
    settings_.alwaysOnTop = panel.topmost;
    setAlwaysOnTop(settings_.alwaysOnTop);
    settings_.deleteToRecycleBin = panel.trash;
    settings_.autoStart = panel.autorun;
    showInfoLabel();
    loadSheets(pageCount_, position_);
}

bool TfrmPirupoMemo::saveSettings()
{
    info_.storeSettings(settings_);
    const SettingsPanelState panel = pnlSet_->state();
    const QString folder = panelFolderCandidate(panel);
    if (!info_.setMemoFolder(folder))
        info_.setMemoFolder(settings_.memoFolder);
    info_.setInt32At(InfoRecord::fontSizeOffset,
                     FontSizeList[static_cast<size_t>(panel.fontIndex)]);
    const QPoint topLeft = pos();
    info_.setWindowRect({topLeft.y(), topLeft.x(), height() + designFrameExtraHeight,
                         width() + designFrameExtraWidth});
    return saveSettingsFile(settingsFile_, info_) == SettingsFileResult::Ok;
}

bool TfrmPirupoMemo::trayAvailable() const
{
    return deps_.trayAvailable ? deps_.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TfrmPirupoMemo::reportAppError()
{
    prompt(Prompt::AppError, {QStringLiteral("エラーが発生しました。"), errorCaption});
}

bool TfrmPirupoMemo::trayIconVisible() const
{
    return trayIcon_ && trayIcon_->isVisible();
}

void TfrmPirupoMemo::setTrayIcon(bool on)
{
    if (!on) {
        if (trayIcon_) {
            trayIcon_->hide();
            delete trayIcon_;
            trayIcon_ = nullptr;
        }
        return;
    }
    if (trayIcon_)
        return;
    if (!trayAvailable())
        return;
    trayIcon_ = new QSystemTrayIcon(windowIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("trayIcon"));
    trayIcon_->setToolTip(trayTip);
    trayIcon_->setContextMenu(popMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != QSystemTrayIcon::Trigger)
                    return;
                bringToFront();
                if (!settingsOpen_)
                    sheet(0)->setFocus(Qt::OtherFocusReason);
            });
    trayIcon_->show();
}

void TfrmPirupoMemo::setAlwaysOnTop(bool on)
{
    const bool current = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (current == on)
        return;
    const bool wasVisible = isVisible();
    const QRect frame = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    setGeometry(frame);
    if (wasVisible)
        show();
}

void TfrmPirupoMemo::bringToFront()
{
    if (!appReady_)
        return;
    qCInfo(shellLog, "brought to front");
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    if (QWindow* w = windowHandle())
        w->requestActivate();
}

void TfrmPirupoMemo::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// True when the window really closes (and the program ends).
bool TfrmPirupoMemo::FormClose()
{
    timFileCheck_->stop();
    bool sheetsSaved = true;
    for (int offset : {-1, 0, 1})
        sheetsSaved = saveSheet(offset) && sheetsSaved;
    bool mustEnd = closing_ || exitRequested_;
    if (!saveSettings()) {
        reportAppError();
        mustEnd = true;
    }
    if (!mustEnd && settings_.trayResident && trayIconVisible()) {
        hide();
        return false;
    }
    if (!sheetsSaved && !closing_) {
        // The text lives only on its sheet now: keep the window rather than lose it.
        exitRequested_ = false;
        show();
        return false;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

void TfrmPirupoMemo::Close1Click()
{
    exitRequested_ = true;
    if (isVisible())
        close();
    else
        FormClose(); // a window hidden in the tray still runs the close steps
}

void TfrmPirupoMemo::saveForShutdown()
{
    if (closing_)
        return;
    qCInfo(shellLog, "saving for shutdown");
    closing_ = true;
    exitRequested_ = true;
    timFileCheck_->stop();
    for (int offset : {-1, 0, 1})
        saveSheet(offset);
    saveSettings();
}

void TfrmPirupoMemo::onAppException()
{
    reportAppError();
    closing_ = true;
    exitRequested_ = true;
    FormClose();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmPirupoMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (!settingsOpen_)
            barPosi_->setFocus(Qt::MouseFocusReason);
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
