/*
 * Starts start-up's listing from the program's files in the data folder, writes the creation index
 * only when it has changed, and wraps each question in a question step so that what waited can run
 * once the answer comes.
 */
#include "window/window_state.h"

#include "store/folder_prescan.h"

using platform::Answer;
using platform::Prompt;
using platform::PromptText;
using store::CreationIndex;

namespace window {

void startStartupListing(store::FolderPrescan& prescan, const platform::AppFolders& folders)
{
    prescan.start(app::memoFolderNamedIn(settingsFileIn(folders), folders.defaultMemoFolder),
                  creationIndexFileIn(folders), newestShownAtStart, newestRecordFileIn(folders));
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
    // The question step has ended here, so what answered runs no longer finds a question open.
    if (answered)
        answered();
    return answer;
}

} // namespace window
