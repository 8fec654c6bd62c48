#include "app/Pmmain.h"
#include "app/app_folders.h"
#include "app/launch_decision.h"
#include "platform/platform_services.h"
#include "platform/qt_prompter.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <exception>

#ifndef _WIN32
#  include <sys/socket.h>
#  include <unistd.h>
#endif

namespace {

TfrmPirupoMemo* mainWindow = nullptr;

// Exceptions that reach the event loop end the program after saving.
class PirupoApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception&) {
        } catch (...) {
        }
        if (mainWindow)
            mainWindow->onAppException();
        else
            QCoreApplication::exit(1);
        return false;
    }
};

#ifndef _WIN32
int signalPipe[2] = {-1, -1};

void onTerminateSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGHUP (log-off, shutdown, `kill`) save like a close request.
void installTerminationHandler(QObject* owner)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
        if (mainWindow)
            mainWindow->saveForShutdown();
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    PirupoApplication app(argc, argv);
    const bool manualStart = isManualStart(QCoreApplication::arguments());
    QApplication::setApplicationName(QStringLiteral("pirupomemo"));
    QApplication::setQuitOnLastWindowClosed(false);

    auto guard = std::make_unique<InstanceGuard>(QStringLiteral("zomemo"));
    if (!guard->createdNew()) {
        guard->sendHandOver();
        return 0;
    }

    auto platform = makePlatformServices();
    SystemClock clock;
    QtPrompter prompter;
    MainWindowDeps deps;
    deps.prompter = &prompter;
    deps.clock = &clock;
    deps.platform = platform.get();
    deps.fileOps = &realFileOps();
    deps.folders = prepareAppFolders(*platform, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    deps.manualStart = manualStart;

    TfrmPirupoMemo window(deps);
    prompter.setOwner(&window);
    window.adoptInstanceGuard(std::move(guard));
    mainWindow = &window;
#ifndef _WIN32
    installTerminationHandler(&window);
#endif
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.saveForShutdown(); });

    switch (window.FormCreate()) {
    case TfrmPirupoMemo::StartOutcome::Terminate:
        mainWindow = nullptr;
        return 0;
    case TfrmPirupoMemo::StartOutcome::Failed:
        mainWindow = nullptr;
        return 1;
    case TfrmPirupoMemo::StartOutcome::Running:
        break;
    }
    const int code = QApplication::exec();
    mainWindow = nullptr;
    return code;
}
