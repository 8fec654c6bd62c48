#include "window/window_state.h"

#include "store/folder_prescan.h"

using platform::Answer;
using platform::Prompt;
using platform::PromptText;
using store::CreationIndex;

namespace window {

void startStartupListing(store::FolderPrescan& prescan, const platform::AppFolders& folders)
{
    prescan.start(app::memoFolderNamedIn(folders.dataFolder + QStringLiteral("info.dat"),
                                         folders.defaultMemoFolder),
                  folders.dataFolder + QStringLiteral("created.idx"), newestShownAtStart,
                  folders.dataFolder + QStringLiteral("newest.dat"));
}

void WindowState::saveCreationIndex()
{
    CreationIndex& index = watch.creationIndex();
    if (index.changed())
        index.save(*deps.fileOps, creationIndexFile);
}

Answer Questions::askText(Prompt id, const PromptText& text)
{
    Answer answer;
    {
        const interaction::InteractionState::Scope open(state_, interaction::Step::Question);
        answer = prompter_->ask(id, text);
    }
    if (answered)
        answered();
    return answer;
}

} // namespace window
