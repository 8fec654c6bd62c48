/*
 * Starts the program. A second instance sends its hand-over to the first and exits with 0.
 * Otherwise the window is built from its dependencies, and both session-end signals and exceptions
 * that escape event delivery lead to the window's shutdown handling. FormCreate's outcome then
 * decides whether the event loop runs at all.
 */
#include "app/Pmmain.h"
#include "app/app_folders.h"
#include "app/launch_decision.h"
#include "app/qt_translation.h"
#include "platform/platform_services.h"
#include "platform/qt_prompter.h"
#include "platform/shutdown_signals.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QSessionManager>

#include <exception>
#include <functional>

namespace {

// Exceptions that reach the event loop end the program after saving.
class PirupoApplication final : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void()> onException;

    // Any exception thrown while an event is delivered is caught here. The program then calls
    // onException, or exits with code 1 when no handler is set, and reports the event as
    // unhandled.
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

} // namespace

int main(int argc, char* argv[])
{
    PirupoApplication app(argc, argv);
    const bool manualStart = isManualStart(QCoreApplication::arguments());
    QApplication::setApplicationName(QStringLiteral("pirupomemo"));
    // Quitting is left to explicit exits, so hiding or closing the window does not end the event
    // loop.
    QApplication::setQuitOnLastWindowClosed(false);
    installQtJapanese(app);

    auto guard = std::make_unique<InstanceGuard>(QStringLiteral("zomemo"));
    // The guard already exists elsewhere: the running instance gets the hand-over and this one
    // ends with code 0.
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
    // The window takes over the guard's ownership, keeping it held for as long as the window
    // lives.
    window.adoptInstanceGuard(std::move(guard));
    app.onException = [&window] { window.onAppException(); };
    ShutdownSignals sessionEnd;
    QObject::connect(&sessionEnd, &ShutdownSignals::shutdownRequested, &window, [&window] {
        window.saveForShutdown();
        QCoreApplication::exit(0);
    });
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
        code = QApplication::exec();
        break;
    }
    // The handler captures the window by reference, and the window is destroyed before the
    // application object, so the handler is cleared first.
    app.onException = nullptr;
    return code;
}
