#include "window/window_state.h"

using platform::Answer;
using platform::Prompt;
using platform::PromptText;
using store::CreationIndex;

namespace window {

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
