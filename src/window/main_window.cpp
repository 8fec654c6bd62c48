// The main window: its creation, showing and closing, and the wiring of its owners.
#include "window/Pmmain.h"

#include "app/autostart_entry.h"
#include "app/close_decision.h"
#include "app/launch_decision.h"
#include "app/window_placement.h"
#include "advert/advert_banner.h"
#include "platform/accessible_widgets.h"
#include "platform/screens.h"
#include "platform/single_instance.h"
#include "platform/window_frame.h"
#include "store/memo_file.h"
#include "store/rescued_memos.h"
#include "view/sheet_widgets.h"
#include "window/first_paint.h"
#include "window/form_font.h"
#include "window/pager.h"
#include "window/pictures.h"
#include "window/search_bar.h"
#include "window/settings_host.h"
#include "window/sheet_column.h"
#include "window/tray_options.h"
#include "window/watch_runner.h"
#include "output/Pmcamera.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <utility>

using app::CloseAction;
using app::CloseState;
using app::InfoRecord;
using app::LaunchAction;
using app::Settings;
using app::SettingsFileResult;
using app::SettingsPanelState;
using app::WindowRect;
using app::decideClose;
using app::decideLaunch;
using app::followLogOnStart;
using app::keepOnScreen;
using app::loadSettingsFile;
using app::memoFolderFits;
using app::memoFolderOf;
using app::panelFolderCandidate;
using app::saveSettingsFile;
using app::settingsFromPanel;
using app::versionText;
using platform::AppFolders;
using platform::FileOps;
using platform::InstanceGuard;
using platform::Prompt;
using platform::assumedFrameExtraHeight;
using platform::assumedFrameExtraWidth;
using platform::availableScreenAreas;
using platform::makePressable;
using platform::setAccessibleRole;

namespace window {

Q_LOGGING_CATEGORY(shellLog, "pirupomemo.shell", QtWarningMsg)

using interaction::Action;
using interaction::Step;
using interaction::Verdict;

namespace {
const QString productName = QStringLiteral("ぴるぽメモ Ⅲ");

// What a user does to the program's windows, through which the program acts.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}
} // namespace

TfrmPirupoMemo::TfrmPirupoMemo(const MainWindowDeps& deps, QWidget* parent)
    : QWidget(parent), state_(deps), questions_(deps.prompter, state_.interaction)
{
    state_.watch.useFileOps(*deps.fileOps);
    setObjectName(QStringLiteral("frmPirupoMemo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(picture("pirupomemo", {16, 32, 48, 64}));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    setPalette(p);
    // Form bounds until the settings file gives a rectangle.
    move(495, 176);
    resize(447 - assumedFrameExtraWidth, 512 - assumedFrameExtraHeight);
    // The memo folder is listed meanwhile; FormCreate takes the listing over
    // when the settings name the same folder and nothing changed it since.
    const AppFolders& folders = state_.deps.folders;
    prescan_ = state_.deps.prescan;
    if (!prescan_) {
        prescan_ = &ownPrescan_;
        startStartupListing(ownPrescan_, folders);
    }
    new FirstPaintWatch(this, [this] {
        if (firstPainted)
            firstPainted();
        watcher_->listWhole();
    });
    buildControls();
    // What a question put off runs once the event loop is back from it.
    questions_.answered = [this] {
        QMetaObject::invokeMethod(this, &TfrmPirupoMemo::runPutOff, Qt::QueuedConnection);
    };
    qApp->installEventFilter(this);
}

TfrmPirupoMemo::~TfrmPirupoMemo()
{
    qApp->removeEventFilter(this);
    // Children still send focus changes while the base class tears them down,
    // after this object's own members are gone.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, nullptr, nullptr);
}

void TfrmPirupoMemo::buildControls()
{
    column_ = new SheetColumn(state_, questions_, this);
    pager_ = new Pager(state_, *column_, this);
    watcher_ = new WatchRunner(state_, questions_, *column_, *pager_, this);
    search_ = new SearchBar(state_, questions_, *column_, *pager_, this);
    tray_ = new TrayOptions(this, state_.deps.trayAvailable);
    column_->outsideChange = [this](int offset) { return watcher_->saveOverOutsideChange(offset); };
    pager_->beforePaging = [this] { watcher_->listWhole(); };
    connect(column_, &SheetColumn::edited, watcher_, &WatchRunner::edited);
    connect(column_, &SheetColumn::currentMoved, this, [this] { showCurrent(); });
    connect(column_, &SheetColumn::memoAppended, this, [this] {
        // A larger maximum never moves the value.
        pager_->slider()->setMaximum(state_.stack.pageCount());
        pager_->showPageNumber();
    });
    connect(column_, &SheetColumn::neighbourClicked, pager_, &Pager::neighbourClicked);
    connect(column_, &SheetColumn::deleteClicked, this, [this] { btnDeleteClick(); });
    connect(column_, &SheetColumn::printClicked, this, [this] { btnPrintClick(); });
    connect(column_, &SheetColumn::cameraClicked, this, [this] { btnCameraClick(); });
    connect(pager_, &Pager::currentMoved, column_, &SheetColumn::placeSheetButtons);
    connect(tray_, &TrayOptions::openRequested, this, [this] { bringToFront(); });
    connect(tray_, &TrayOptions::exitRequested, this, [this] { Close1Click(); });
    connect(tray_, &TrayOptions::activated, this, [this] {
        bringToFront();
        if (!state_.settingsOpen())
            column_->sheet(0)->setFocus(Qt::OtherFocusReason);
    });

    settingsHost_ =
        new SettingsHost(state_, questions_, {column_, pager_, watcher_, tray_, search_}, this);
    settingsHost_->save = [this] { return saveSettings(); };
    connect(settingsHost_, &SettingsHost::failed, this, [this](bool said) {
        if (!said)
            reportAppError();
        if (!state_.shuttingDown())
            state_.interaction.begin(Step::ShuttingDown);
        close();
    });
    connect(settingsHost_, &SettingsHost::closed, this, [this] { runPutOff(); });
    connect(settingsHost_, &SettingsHost::infoClicked, this, [this] { labInfoClick(); });

    pnlAdd_ = new QFrame(this);
    pnlAdd_->setObjectName(QStringLiteral("pnlAdd"));
    pnlAdd_->setAutoFillBackground(true);
    QPalette ap = pnlAdd_->palette();
    ap.setColor(QPalette::Window, QColor(85, 85, 85));
    pnlAdd_->setPalette(ap);
    pnlAdd_->setCursor(Qt::PointingHandCursor);
    labAdd_ = new QLabel(pnlAdd_);
    labAdd_->setObjectName(QStringLiteral("labAdd"));
    labAdd_->setTextFormat(Qt::PlainText);
    QPalette lp = labAdd_->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    labAdd_->setPalette(lp);
    labAdd_->move(2, 0);
    makePressable(labAdd_);
    setAccessibleRole(pnlAdd_, QAccessible::Grouping);
    pager_->setKeptOnTop(pnlAdd_);
    buildAdvert();

    // The focus keys move M1, 0, P1, then the slider; tabs inside sheets are text.
    setTabOrder(column_->sheet(-1), column_->sheet(0));
    setTabOrder(column_->sheet(0), column_->sheet(1));
    setTabOrder(column_->sheet(1), pager_->slider());
}

void TfrmPirupoMemo::setUpFontsAndCaptions()
{
    QFont sheetFont = formFont();
    sheetFont.setPointSize(9);
    const QFont small = formFont(12);
    column_->setFonts(sheetFont, small);
    for (QWidget* w : std::initializer_list<QWidget*>{pager_->prevButton(), pager_->nextButton(),
                                                      pager_->pageLabel()})
        w->setFont(small);
    settingsHost_->setCaption(small);
    QFont underlined = small;
    underlined.setUnderline(true);
    labAdd_->setFont(underlined);
    search_->setCaptions(small);
    pnlAdd_->setAccessibleName(QStringLiteral("お知らせ"));
    labAdd_->setAccessibleDescription(QStringLiteral("お知らせをブラウザで開く"));
    column_->setAccessibleNames();
    pager_->setAccessibleNames();
    column_->layout(height(), frameWidth());
}

int TfrmPirupoMemo::frameWidth() const
{
    return width() + assumedFrameExtraWidth;
}

void TfrmPirupoMemo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int fw = frameWidth();
    const int ch = height();
    pager_->place(fw, ch);
    search_->place(fw);
    pnlAdd_->setGeometry(14, ch - 16, fw - 106, 16);
    labAdd_->resize(pnlAdd_->width() - 4, 16);
    column_->layout(ch, fw);
}

void TfrmPirupoMemo::adoptInstanceGuard(std::unique_ptr<InstanceGuard> guard)
{
    guard_ = std::move(guard);
    if (!guard_)
        return;
    // A hand-over during start-up is ignored; bringToFront checks the phase.
    connect(guard_.get(), &InstanceGuard::handOverReceived, this, [this] { bringToFront(); });
    connect(guard_.get(), &InstanceGuard::newMemoRequested, this, [this] { newMemoRequested(); });
}

void TfrmPirupoMemo::newMemoRequested()
{
    if (state_.phase == WindowState::Phase::Starting)
        return;
    watcher_->listWhole();
    qCInfo(shellLog, "new memo asked for");
    bringToFront();
    if (state_.settingsOpen())
        return;
    // Onto the blank sheet as a page change gets there: the edited sheet saves first.
    const int blank = state_.stack.pageCount();
    const interaction::Decision d = state_.interaction.decide(Action::UserPaging);
    if (d.verdict == Verdict::RunAfter) {
        state_.interaction.defer(Action::UserPaging, blank);
        return;
    }
    if (d.verdict == Verdict::Drop)
        return;
    pager_->pageTo(blank);
    if (state_.stack.position() != blank)
        return; // the edited sheet could not be saved: the user stays on it
    state_.stack.setCurrentSlot(0);
    showCurrent();
    column_->sheet(0)->setFocus(Qt::OtherFocusReason);
}

TfrmPirupoMemo::StartOutcome TfrmPirupoMemo::FormCreate()
{
    setUpFontsAndCaptions();
    const AppFolders& folders = state_.deps.folders;
    FileOps& ops = *state_.deps.fileOps;

    settingsFile_ = settingsFileIn(folders);
    if (!memoFolderFits(folders.defaultMemoFolder)) {
        questions_.ask(Prompt::MemoFolderTooLong,
                       {QDir::toNativeSeparators(folders.defaultMemoFolder)});
        return StartOutcome::Failed;
    }
    const SettingsFileResult loaded =
        loadSettingsFile(settingsFile_, folders.defaultMemoFolder, info_, ops);
    if (loaded == SettingsFileResult::ReadFailed || loaded == SettingsFileResult::WriteFailed) {
        reportAppError(settingsFile_);
        return StartOutcome::Failed;
    }
    state_.settings = info_.toSettings();
    state_.settings.memoFolder = memoFolderOf(info_, folders.defaultMemoFolder);

    const WindowRect rect = keepOnScreen(info_.windowRect(), availableScreenAreas());
    if (rect.height != 0) {
        move(rect.left, rect.top);
        resize(std::max(1, rect.width - assumedFrameExtraWidth),
               std::max(1, rect.height - assumedFrameExtraHeight));
    }

    if (!settingsHost_->toPanel())
        return StartOutcome::Failed;

    // A save cut short by a crash or power loss is finished before anything reads the memos.
    // A memo another program changed since keeps that change; the interrupted
    // save's text becomes a memo beside it.
    QStringList keptBack;
    const int recovered = memofile::recoverJournals(ops, folders.dataFolder, &keptBack);
    // Texts kept at the end of a session that could not save them.
    keptBack += rescued::restore(ops, folders.dataFolder, state_.settings.memoFolder);
    if (recovered > 0 || !keptBack.isEmpty())
        prescan_->drop();
    if (!keptBack.isEmpty()) {
        QStringList names;
        for (const QString& path : keptBack)
            names << QDir::toNativeSeparators(path);
        questions_.ask(Prompt::KeptTextsBack, {names.join(QStringLiteral("\r\n"))});
    }

    state_.creationIndexFile = creationIndexFileIn(folders);
    state_.newestRecordFile = newestRecordFileIn(folders);
    // Asking for the tray can take a round trip over the session bus; without
    // a resident icon the answer changes nothing.
    const Settings& s = state_.settings;
    const LaunchAction action = decideLaunch(state_.deps.manualStart, s.autoStart, s.trayResident,
                                             s.trayResident && tray_->available());

    const store::FolderPrescan::Listing listing = prescan_->take(
        s.memoFolder, state_.creationIndexFile, state_.stack.memos(), state_.watch.creationIndex());
    int pageCount = listing.pageCount;
    // Only the creation order is known from the newest memos alone, and only a
    // window on screen has a first paint to list the rest after.
    const bool newestWillDo = s.sortOrder == 1 && action != LaunchAction::StayInTray &&
                              action != LaunchAction::Terminate;
    if (pageCount > 0 && (listing.whole || newestWillDo)) {
        state_.listWhole = listing.whole;
        // An index the listing never read is read with the whole list.
        if (listing.indexLoaded)
            state_.watch.creationIndex().save(ops, state_.creationIndexFile);
    } else {
        if (pageCount == 0)
            state_.watch.creationIndex().load(state_.creationIndexFile, s.memoFolder);
        pageCount = watcher_->relist();
    }
    state_.stack.resetTo(pageCount);
    pager_->setRange(state_.stack.pageCount(), state_.stack.position());

    if (action == LaunchAction::Terminate)
        return StartOutcome::Terminate;

    setWindowTitle(productName + QStringLiteral(" (Ver") + QLatin1String(versionText) +
                   QLatin1Char(')'));
    state_.phase = WindowState::Phase::Ready;

    if (action == LaunchAction::StayInTray || action == LaunchAction::ShowWithTray)
        tray_->setIcon(true);
    if (action != LaunchAction::StayInTray) {
        show();
        column_->sheet(0)->setFocus(Qt::OtherFocusReason);
    }
    qCInfo(shellLog, "ready, %d memos", state_.stack.pageCount() - 1);
    return StartOutcome::Running;
}

void TfrmPirupoMemo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changing the topmost flag re-shows the window from inside FormShow.
    if (!event->spontaneous() && !state_.running(Step::Showing))
        FormShow();
}

void TfrmPirupoMemo::FormShow()
{
    // Applying the settings below may re-show the window: that is no new showing.
    const interaction::InteractionState::Scope showing(state_.interaction, Step::Showing);
    watcher_->start();
    settingsHost_->apply();
    column_->layout(height(), frameWidth());
    column_->updateVisibility();
    pager_->showPageNumber();
    state_.phase = WindowState::Phase::Shown;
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

void TfrmPirupoMemo::showCurrent()
{
    pager_->showPageNumber();
    column_->placeSheetButtons();
}

void TfrmPirupoMemo::runPutOff()
{
    for (const interaction::InteractionState::Pending& p : state_.interaction.takeDue()) {
        switch (p.action) {
        case Action::UserPaging:
            if (state_.phase == WindowState::Phase::Shown)
                pager_->pageTo(std::clamp(p.argument, 1, state_.stack.pageCount()));
            break;
        case Action::SearchKey:
            search_->request(p.argument);
            break;
        case Action::IdleSave:
        case Action::SavePoint:
            column_->saveAll();
            break;
        case Action::Delete:
            btnDeleteClick();
            break;
        case Action::Close:
            close();
            break;
        case Action::WatchTick:
            break; // the timer ticks again
        }
    }
}

bool TfrmPirupoMemo::saveSettings()
{
    info_.storeSettings(state_.settings);
    const SettingsPanelState panel = settingsHost_->panelState();
    if (!info_.setMemoFolder(panelFolderCandidate(panel)))
        info_.setMemoFolder(state_.settings.memoFolder);
    info_.setInt32At(InfoRecord::fontSizeOffset,
                     settingsFromPanel(panel, state_.settings).fontSize);
    const QPoint topLeft = pos();
    info_.setWindowRect({topLeft.y(), topLeft.x(), height() + assumedFrameExtraHeight,
                         width() + assumedFrameExtraWidth});
    state_.settings.autoStartAsShown =
        followLogOnStart(state_.settings.autoStartAsShown, state_.settings.autoStart);
    return saveSettingsFile(settingsFile_, info_, *state_.deps.fileOps) == SettingsFileResult::Ok;
}

void TfrmPirupoMemo::reportAppError(const QString& file)
{
    questions_.ask(Prompt::AppError,
                   file.isEmpty() ? QStringList() : QStringList{QDir::toNativeSeparators(file)});
}

bool TfrmPirupoMemo::trayIconVisible() const
{
    return tray_->iconVisible();
}

int TfrmPirupoMemo::animationFramesShown() const
{
    return pager_->animationFrames();
}

void TfrmPirupoMemo::loadSheets(int pageCount, int position)
{
    column_->load(pageCount, position);
}

bool TfrmPirupoMemo::saveSheet(int offset)
{
    return column_->saveSheet(offset);
}

void TfrmPirupoMemo::bringToFront()
{
    if (state_.phase == WindowState::Phase::Starting)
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
    const interaction::Decision d = state_.interaction.decide(Action::Close);
    if (d.verdict == Verdict::RunAfter)
        state_.interaction.defer(Action::Close);
    if (d.verdict != Verdict::RunNow)
        return false;
    // A close that keeps the window starts the watch again.
    WatchRunner::Pause pause(*watcher_);
    CloseAction action;
    {
        const interaction::InteractionState::Scope closing(state_.interaction, Step::Closing);
        CloseState close;
        close.sheetsSaved = column_->saveAll();
        close.settingsSaved = saveSettings();
        // At the session's end nobody is there to read it; after a failed OK
        // or an exception it has been said already.
        if (!close.settingsSaved && !state_.shuttingDown())
            reportAppError();
        close.shuttingDown = state_.shuttingDown();
        close.exitRequested = exitRequested_;
        close.trayResident = state_.settings.trayResident;
        close.trayIconShown = tray_->iconVisible();
        action = decideClose(close);
    }
    switch (action) {
    case CloseAction::HideInTray:
        hide();
        return false;
    case CloseAction::KeepOpen:
        // The text lives only on its sheet now: keep the window rather than lose it.
        exitRequested_ = false;
        show();
        return false;
    case CloseAction::Quit:
        break;
    }
    pause.keepStopped();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

void TfrmPirupoMemo::Close1Click()
{
    if (!state_.shuttingDown())
        exitRequested_ = true;
    if (isVisible())
        close();
    else
        FormClose(); // a window hidden in the tray still runs the close steps
}

void TfrmPirupoMemo::saveForShutdown()
{
    if (state_.shuttingDown())
        return;
    qCInfo(shellLog, "saving for shutdown");
    state_.interaction.begin(Step::ShuttingDown);
    watcher_->stop();
    column_->saveAll();
    saveSettings();
}

void TfrmPirupoMemo::onAppException()
{
    reportAppError();
    if (!state_.shuttingDown())
        state_.interaction.begin(Step::ShuttingDown);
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
        if (!state_.settingsOpen())
            pager_->slider()->setFocus(Qt::MouseFocusReason);
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TfrmPirupoMemo::saveCurrent()
{
    if (state_.interaction.decide(Action::SavePoint).verdict == Verdict::RunNow)
        column_->saveSheet(state_.stack.currentSlot());
}

bool TfrmPirupoMemo::FormKeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_A:
        if (ctrl)
            column_->sheet(state_.stack.currentSlot())->selectAll();
        return false; // the search box selects its own text as well
    case Qt::Key_F:
        if (!ctrl)
            return false;
        search_->box()->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_S:
        if (!ctrl)
            return false;
        saveCurrent();
        return true;
    case Qt::Key_Comma:
        if (!ctrl || state_.settingsOpen())
            return false;
        settingsHost_->open();
        return true;
    case Qt::Key_P:
        if (!ctrl || state_.settingsOpen())
            return false;
        btnPrintClick();
        return true;
    case Qt::Key_D:
        // Ctrl+Shift+D: the delete button's; the sheets keep their own editing keys.
        if (!ctrl || !shift || state_.settingsOpen())
            return false;
        btnDeleteClick();
        return true;
    case Qt::Key_C:
        // Ctrl+Shift+C: the snap-memo window (Ctrl+C stays copy).
        if (!ctrl || !shift || state_.settingsOpen())
            return false;
        btnCameraClick();
        return true;
    case Qt::Key_F3:
        // Used up here: a question the search shows must not leave the key
        // to travel on and search again.
        search_->request(shift ? -1 : +1);
        return true;
    default:
        return false;
    }
}

bool TfrmPirupoMemo::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!state_.listWhole && isUserInput(type))
        watcher_->listWhole();
    if (type != QEvent::KeyPress && type != QEvent::Wheel && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QWidget::eventFilter(watched, event);

    // An event travelling up the parents is previewed once, at its first receiver.
    switch (type) {
    case QEvent::KeyPress: {
        QWidget* focused = QApplication::focusWidget();
        if (w == (focused ? focused : this) && FormKeyDown(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Wheel:
        if (pager_->filterWheel(w, static_cast<QWheelEvent*>(event)))
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release travels up from the control under the pointer: act once, there.
        if (mouse->button() != Qt::LeftButton ||
            w != childAt(mapFromGlobal(mouse->globalPosition().toPoint())))
            break;
        if (w == pnlAdd_ || w == labAdd_)
            pnlAddClick();
        else if (w == column_->dateLabel(-2))
            pager_->neighbourClicked(-2);
        else if (w == column_->dateLabel(-1))
            pager_->neighbourClicked(-1);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace window
