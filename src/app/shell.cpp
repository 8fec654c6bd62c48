// Start-up, showing, settings, tray and shutdown of the main window.
#include "app/Pmmain.h"

#include "app/close_decision.h"
#include "app/launch_decision.h"
#include "app/settings_panel_state.h"
#include "app/settings_panel.h"
#include "app/window_placement.h"
#include "advert/advert_banner.h"
#include "platform/platform_services.h"
#include "platform/screens.h"
#include "platform/single_instance.h"
#include "store/memo_file.h"
#include "store/rescued_memos.h"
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

#include <utility>

Q_LOGGING_CATEGORY(shellLog, "pirupomemo.shell", QtWarningMsg)

namespace {
const QString productName = QStringLiteral("ぴるぽメモ Ⅲ");
const QString trayTip = QStringLiteral("ぴるぽメモ III");
} // namespace

void TfrmPirupoMemo::adoptInstanceGuard(std::unique_ptr<InstanceGuard> guard)
{
    guard_ = std::move(guard);
    if (guard_)
        connect(guard_.get(), &InstanceGuard::handOverReceived, this, [this] {
            // A hand-over during start-up is ignored; bringToFront checks the phase.
            bringToFront();
        });
}

TfrmPirupoMemo::StartOutcome TfrmPirupoMemo::FormCreate()
{
    // Questions below run event loops; the memo list is the listing's until it ends.
    prescan_.wait();
    setUpFontsAndCaptions();

    settingsFile_ = deps_.folders.dataFolder + QStringLiteral("info.dat");
    if (!memoFolderFits(deps_.folders.defaultMemoFolder)) {
        prompt(Prompt::MemoFolderTooLong,
               {QDir::toNativeSeparators(deps_.folders.defaultMemoFolder)});
        return StartOutcome::Failed;
    }
    const SettingsFileResult loaded =
        loadSettingsFile(settingsFile_, deps_.folders.defaultMemoFolder, info_, *deps_.fileOps);
    if (loaded == SettingsFileResult::ReadFailed || loaded == SettingsFileResult::WriteFailed) {
        reportAppError();
        return StartOutcome::Failed;
    }
    settings_ = info_.toSettings();
    settings_.memoFolder = memoFolderOf(info_, deps_.folders.defaultMemoFolder);

    const WindowRect rect = keepOnScreen(info_.windowRect(), availableScreenAreas());
    if (rect.height != 0) {
        move(rect.left, rect.top);
        resize(std::max(1, rect.width - assumedFrameExtraWidth),
               std::max(1, rect.height - assumedFrameExtraHeight));
    }

    if (!settingsToPanel())
        return StartOutcome::Failed;

    // A save cut short by a crash or power loss is finished before anything reads the memos.
    // A memo another program changed since keeps that change; the interrupted
    // save's text becomes a memo beside it.
    QStringList keptBack;
    const int recovered =
        memofile::recoverJournals(*deps_.fileOps, deps_.folders.dataFolder, &keptBack);
    // Texts kept at the end of a session that could not save them.
    keptBack += rescued::restore(*deps_.fileOps, deps_.folders.dataFolder, settings_.memoFolder);
    if (recovered > 0 || !keptBack.isEmpty())
        prescan_.drop();
    if (!keptBack.isEmpty()) {
        QStringList names;
        for (const QString& path : keptBack)
            names << QDir::toNativeSeparators(path);
        prompt(Prompt::KeptTextsBack, {names.join(QStringLiteral("\r\n"))});
    }

    creationIndexFile_ = deps_.folders.dataFolder + QStringLiteral("created.idx");
    int pageCount = prescan_.take(settings_.memoFolder);
    if (pageCount > 0) {
        watch_.creationIndex().save(*deps_.fileOps, creationIndexFile_);
    } else {
        watch_.creationIndex().load(creationIndexFile_, settings_.memoFolder);
        pageCount = relistMemoFolder();
    }
    stack_.resetTo(pageCount);
    setSliderRange(stack_.pageCount(), stack_.position());

    // Asking for the tray can take a round trip over the session bus; without
    // a resident icon the answer changes nothing.
    const LaunchAction action =
        decideLaunch(deps_.manualStart, settings_.autoStart, settings_.trayResident,
                     settings_.trayResident && trayAvailable());
    if (action == LaunchAction::Terminate)
        return StartOutcome::Terminate;

    setWindowTitle(productName + QStringLiteral(" (Ver") + QLatin1String(versionText) +
                   QLatin1Char(')'));
    phase_ = Phase::Ready;

    if (action == LaunchAction::StayInTray || action == LaunchAction::ShowWithTray)
        setTrayIcon(true);
    if (action != LaunchAction::StayInTray) {
        show();
        sheet(0)->setFocus(Qt::OtherFocusReason);
    }
    qCInfo(shellLog, "ready, %d memos", stack_.pageCount() - 1);
    return StartOutcome::Running;
}

bool TfrmPirupoMemo::settingsToPanel()
{
    SettingsPanelState panel = panelState();
    settingsToPanelState(settings_, panel);
    if (!QFileInfo(settings_.memoFolder).isDir()) {
        settings_.memoFolder = deps_.folders.defaultMemoFolder;
        if (QFileInfo(settings_.memoFolder).isDir()) {
            prompt(Prompt::MemoFolderMissing);
        } else if (!QDir().mkpath(settings_.memoFolder)) {
            prompt(Prompt::CannotWrite);
            return false;
        }
    }
    panel.folder = settings_.memoFolder.size() > 1 ? settings_.memoFolder.chopped(1)
                                                   : settings_.memoFolder;
    showPanelState(panel);
    showInfoLabel();
    return true;
}

void TfrmPirupoMemo::rescanMemoFolder()
{
    stack_.resetTo(relistMemoFolder());
    setSliderRange(stack_.pageCount(), stack_.position());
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
    updateSheetVisibility(stack_.pageCount(), stack_.position());
    showPageNumber(stack_.currentEntry());
    phase_ = Phase::Shown;
    // The download (and the network code it loads) waits until the window is
    // on screen: the first rotation is seconds away, the user's window is not.
    advertAfterPaint_ = true;
    update();
}

void TfrmPirupoMemo::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (std::exchange(advertAfterPaint_, false))
        QTimer::singleShot(0, advert_, &advert::AdvertBanner::windowShown);
}

bool TfrmPirupoMemo::trayAvailable() const
{
    return deps_.trayAvailable ? deps_.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TfrmPirupoMemo::reportAppError()
{
    prompt(Prompt::AppError);
}

bool TfrmPirupoMemo::trayIconVisible() const
{
    return trayIcon_ && trayIcon_->isVisible();
}

void TfrmPirupoMemo::setTrayIcon(bool on)
{
    if (!on) {
        trayWatch_->stop();
        if (trayIcon_) {
            trayIcon_->hide();
            delete trayIcon_;
            trayIcon_ = nullptr;
        }
        return;
    }
    if (trayIcon_)
        return;
    if (!trayAvailable()) {
        // The desktop's panel may come up after us (at log-on, say): look again.
        trayWatch_->start();
        return;
    }
    trayWatch_->stop();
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
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
    QWindow* w = windowHandle();
    if (!w) {
        setWindowFlags(flags);   // not made yet: nothing can move
        return;
    }
    // Tell the existing window: setWindowFlags would make it anew, and the
    // window manager would place it again (frame and all).
    overrideWindowFlags(flags);
    w->setFlags(flags);
}

void TfrmPirupoMemo::bringToFront()
{
    if (phase_ == Phase::Starting)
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
    CloseState state;
    for (int offset : {-1, 0, 1})
        state.sheetsSaved = saveSheet(offset) && state.sheetsSaved;
    state.settingsSaved = saveSettings();
    // At the session's end nobody is there to read it; after a failed OK or
    // an exception it has been said already.
    if (!state.settingsSaved && ending_ != Ending::ShuttingDown)
        reportAppError();
    state.shuttingDown = ending_ == Ending::ShuttingDown;
    state.exitRequested = ending_ == Ending::ExitRequested;
    state.trayResident = settings_.trayResident;
    state.trayIconShown = trayIconVisible();
    switch (decideClose(state)) {
    case CloseAction::HideInTray:
        hide();
        return false;
    case CloseAction::KeepOpen:
        // The text lives only on its sheet now: keep the window rather than lose it.
        ending_ = Ending::No;
        show();
        return false;
    case CloseAction::Quit:
        break;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

void TfrmPirupoMemo::Close1Click()
{
    if (ending_ == Ending::No)
        ending_ = Ending::ExitRequested;
    if (isVisible())
        close();
    else
        FormClose(); // a window hidden in the tray still runs the close steps
}

void TfrmPirupoMemo::saveForShutdown()
{
    if (ending_ == Ending::ShuttingDown)
        return;
    qCInfo(shellLog, "saving for shutdown");
    ending_ = Ending::ShuttingDown;
    timFileCheck_->stop();
    for (int offset : {-1, 0, 1})
        saveSheet(offset);
    saveSettings();
}

void TfrmPirupoMemo::onAppException()
{
    reportAppError();
    ending_ = Ending::ShuttingDown;
    FormClose();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfrmPirupoMemo::mousePressEvent(QMouseEvent* event)
{
    // Presses that a label or a shape let through are not on the background.
    if (childAt(event->position().toPoint())) {
        event->accept();
        return;
    }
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
