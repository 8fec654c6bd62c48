#include "window/Pmmain.h"
#include "app/app_folders.h"
#include "app/autostart_entry.h"
#include "app/command_line.h"
#include "app/launch_decision.h"
#include "app/qt_translation.h"
#include "app/messages.h"
#include "advert/get_adv.h"
#include "platform/accessible_widgets.h"
#include "platform/platform_services.h"
#include "platform/qt_prompter.h"
#include "platform/shutdown_signals.h"
#include "platform/single_instance.h"
#include "store/folder_prescan.h"
#include "window/first_paint.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QFileInfo>
#include <QDir>
#include <QSessionManager>

#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <exception>
#include <functional>

using app::CommandLineRequest;
using app::installQtJapanese;
using app::isManualStart;
using app::messageFor;
using app::parseCommandLine;
using app::prepareAppFolders;
using app::refusedExitCode;
using app::syncLogOnStart;
using platform::AppFolders;
using platform::InstanceGuard;
using platform::Prompt;
using platform::QtPrompter;
using platform::ShutdownSignals;
using platform::SystemClock;
using platform::folderLayout;
using platform::installAccessibleWidgets;
using platform::makePlatformServices;
using platform::realFileOps;
using store::FolderPrescan;
using window::MainWindowDeps;
using window::TfrmPirupoMemo;
using window::logFirstPaint;
using window::startStartupListing;

namespace {

Q_LOGGING_CATEGORY(startupLog, "pirupomemo.startup", QtWarningMsg)

// Exceptions that reach the event loop end the program after saving.
class PirupoApplication final : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void()> onException;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception&) {
        } catch (...) {
        }
        if (onException)
            onException();
        else
            QCoreApplication::exit(1);
        return false;
    }
};

// What a launch that can neither run nor hand over tells the user.
QString startFailureReason(const InstanceGuard& guard)
{
    const QString lock = QDir::toNativeSeparators(guard.lockPath());
    switch (guard.failure()) {
    case InstanceGuard::Failure::NoPrivateFolder:
        return QStringLiteral("ロックファイルを置く専用のフォルダを用意できません。");
    case InstanceGuard::Failure::LockUnavailable:
        return QStringLiteral("ロックファイルを取得できません。\r\n") + lock;
    case InstanceGuard::Failure::NotAnswering:
    case InstanceGuard::Failure::None:
        break;
    }
    return QStringLiteral("起動中のぴるぽメモ Ⅲ が応答しません。\r\n") + lock;
}

// The listing of a per-user layout's memo folder; a layout beside the
// executable, whose folder is not known yet, is left to the window.
void startPrescan(FolderPrescan& prescan)
{
    const auto services = makePlatformServices();
    if (services->osMajorVersion() <= 5)
        return;
    startStartupListing(prescan, folderLayout(services->osMajorVersion(), QString(),
                                              services->appDataFolder(),
                                              services->documentsFolder()));
}

// Everything from the single-instance guard to the end of the event loop; all
// of it is gone when this returns.
int run(PirupoApplication& app, const CommandLineRequest& request, FolderPrescan& prescan)
{
    installAccessibleWidgets();
    const bool manualStart = isManualStart(QCoreApplication::arguments());
    QApplication::setApplicationName(QStringLiteral("pirupomemo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pirupomemo"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtJapanese(app);

    auto platform = makePlatformServices();
    const QString exeFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    if (!manualStart) {
        // A log-on launch for a user who never ran the program: nothing to
        // resume, and no folders or sample memos to make behind their back.
        const AppFolders layout = folderLayout(platform->osMajorVersion(), exeFolder,
                                               platform->appDataFolder(), platform->documentsFolder());
        if (!QFileInfo::exists(window::settingsFileIn(layout)))
            return 0;
    }

    // Installed first, so a request during start-up is seen. Until start-up is
    // over it is only noted, and ends whatever loop runs (a message box), so
    // start-up finishes without waiting for answers; the program then ends.
    ShutdownSignals sessionEnd;
    TfrmPirupoMemo* running = nullptr;
    bool endRequested = false;
    QObject::connect(&sessionEnd, &ShutdownSignals::shutdownRequested, &app, [&] {
        endRequested = true;
        if (running)
            running->saveForShutdown();
        QCoreApplication::exit(0);
    });

    QtPrompter prompter;
    auto guard = std::make_unique<InstanceGuard>(QStringLiteral("zomemo"));
    if (!guard->createdNew()) {
        const auto ask = request.newMemo ? InstanceGuard::HandOver::NewMemo
                                         : InstanceGuard::HandOver::Show;
        if (guard->failure() == InstanceGuard::Failure::None && guard->sendHandOver(ask))
            return 0;
        if (!endRequested)
            prompter.ask(Prompt::StartFailed, messageFor(Prompt::StartFailed, {startFailureReason(*guard)}));
        return 1;
    }

    SystemClock clock;
    MainWindowDeps deps;
    deps.prompter = &prompter;
    deps.clock = &clock;
    deps.platform = platform.get();
    deps.fileOps = &realFileOps();
    deps.folders = prepareAppFolders(*platform, exeFolder, *deps.fileOps);
    deps.manualStart = manualStart;
    // A new user's log-on start is on, as the settings' default has it. From
    // then on the entry is the user's and the desktop's: the settings panel
    // shows it and changes it only when the user changes the box.
    if (manualStart && !QFileInfo::exists(window::settingsFileIn(deps.folders)))
        syncLogOnStart(true);
    deps.prescan = &prescan;
    deps.printModuleFolders = {exeFolder,
                               exeFolder + QStringLiteral(PIRUPO_PRINT_MODULE_RELATIVE "/")};

    TfrmPirupoMemo window(deps);
    // For the start-up benchmark.
    if (startupLog().isInfoEnabled())
        window.firstPainted = [] { logFirstPaint(startupLog()); };
    prompter.setOwner(&window);
    window.adoptInstanceGuard(std::move(guard));
    app.onException = [&window] { window.onAppException(); };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.saveForShutdown(); });

    int code = 0;
    switch (window.FormCreate()) {
    case TfrmPirupoMemo::StartOutcome::Terminate:
        break;
    case TfrmPirupoMemo::StartOutcome::Failed:
        code = 1;
        break;
    case TfrmPirupoMemo::StartOutcome::Running:
        if (endRequested) {
            window.saveForShutdown();
            break;
        }
        running = &window;
        code = QApplication::exec();
        break;
    }
    running = nullptr;
    app.onException = nullptr;
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    // A thread that allocates gets a heap arena of its own, a megabyte and
    // more; the listing thread at start-up allocates little, the window most.
    mallopt(M_ARENA_MAX, 1);
    // --help and --version answer on the terminal, with or without a display,
    // and never reach a running instance.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineRequest request = parseCommandLine(arguments);
    if (request.action == CommandLineRequest::Action::PrintAndExit) {
        std::fputs(request.text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (request.action == CommandLineRequest::Action::Refuse) {
        std::fputs(request.text.toLocal8Bit().constData(), stderr);
        return refusedExitCode;
    }

    // The memo folder is listed on a thread of its own while Qt connects to
    // the display and the window is built; the window takes the listing over
    // when the settings name the same folder.
    FolderPrescan prescan;
    startPrescan(prescan);
    PirupoApplication app(argc, argv);
    const int code = run(app, request, prescan);
    // A name lookup of the advert download that never got its answer goes on
    // in Qt's lookup pool, and the application's end would wait for it, up to
    // the resolver's time-outs (seconds). Everything of ours is saved, closed
    // and released by now, so the process ends without that wait.
    if (advert::lookupMayStillRun()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
