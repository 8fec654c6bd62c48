#pragma once
// The running state the main window's owners share: the settings in force,
// the sheet stack over the memo list, the change watch's model, what is under
// way, and the program's questions. The window owns it; each owner reads and
// changes the parts its steps concern.

#include "app/info_record.h"
#include "app/interaction_state.h"
#include "app/messages.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/known_folders.h"
#include "platform/prompter.h"
#include "store/change_watch.h"
#include "view/sheet_stack.h"

#include <QStringList>

#include <algorithm>
#include <functional>

namespace platform { class PlatformServices; }
namespace store { class FolderPrescan; }

namespace window {

// Starts start-up's listing of the memo folder the settings file in
// `folders` names, with its creation index: the two newest memos, which the
// sheets above the blank sheet (where every start begins) show; the rest of
// the list can wait for the first paint.
void startStartupListing(store::FolderPrescan& prescan, const platform::AppFolders& folders);
inline constexpr int newestShownAtStart = 2;

// The program's own files in the data folder.
inline QString settingsFileIn(const platform::AppFolders& folders)
{
    return folders.dataFolder + QStringLiteral("info.dat");
}
inline QString creationIndexFileIn(const platform::AppFolders& folders)
{
    return folders.dataFolder + QStringLiteral("created.idx");
}
inline QString newestRecordFileIn(const platform::AppFolders& folders)
{
    return folders.dataFolder + QStringLiteral("newest.dat");
}

struct MainWindowDeps {
    platform::Prompter* prompter = nullptr;
    const platform::Clock* clock = nullptr;
    platform::PlatformServices* platform = nullptr;
    platform::FileOps* fileOps = nullptr;
    platform::AppFolders folders;
    bool manualStart = true;
    // Tests run without a tray host; the real program asks the system.
    bool (*trayAvailable)() = nullptr;
    // Where the print module may lie, each ending with '/'.
    QStringList printModuleFolders;
    // The memo folder's listing, started before Qt; without one the window starts its own.
    store::FolderPrescan* prescan = nullptr;
};

struct WindowState {
    explicit WindowState(const MainWindowDeps& d) : deps(d) {}

    MainWindowDeps deps;
    app::Settings settings;
    view::SheetStack stack;
    changewatch::ChangeWatch watch;
    QString creationIndexFile;
    // The newest memos kept for the next start (recordNewestMemos).
    QString newestRecordFile;
    interaction::InteractionState interaction;
    // Start-up runs, then the program is ready, then the window has shown.
    enum class Phase { Starting, Ready, Shown };
    Phase phase = Phase::Starting;
    app::SaidOncePerFile said;
    // From start-up to the first paint the list may hold only the newest memos,
    // what the window shows first; the whole folder is listed right after.
    bool listWhole = true;

    int sheetCount() const { return std::clamp(settings.sheetCount, 1, 3); }
    bool running(interaction::Step s) const { return interaction.running(s); }
    bool ending() const
    {
        return running(interaction::Step::Closing) || running(interaction::Step::ShuttingDown);
    }
    bool shuttingDown() const { return running(interaction::Step::ShuttingDown); }
    bool settingsOpen() const { return running(interaction::Step::Settings); }
    // Writes the creation index when it holds news.
    void saveCreationIndex();
};

// Every question and message of the program: while one is on screen the
// interaction state knows it, and what it put off runs once it is answered.
class Questions {
public:
    Questions(platform::Prompter* prompter, interaction::InteractionState& state)
        : prompter_(prompter), state_(state)
    {
    }
    platform::Answer ask(platform::Prompt id, const QStringList& args = {})
    {
        return askText(id, app::messageFor(id, args));
    }
    platform::Answer askText(platform::Prompt id, const platform::PromptText& text);
    // Called after each answer; the window runs what waited for it.
    std::function<void()> answered;

private:
    platform::Prompter* prompter_;
    interaction::InteractionState& state_;
};

} // namespace window
