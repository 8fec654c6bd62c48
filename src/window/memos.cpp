// Deleting the current memo.
#include "window/Pmmain.h"

#include "platform/platform_services.h"
#include "view/sheet_widgets.h"
#include "window/pager.h"
#include "window/sheet_column.h"
#include "window/watch_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QSlider>

using platform::Answer;
using platform::PlatformServices;
using platform::Prompt;
using view::SheetStack;

namespace window {

using interaction::Action;
using interaction::Verdict;

namespace {
const QColor deleteMemoColour(0, 128, 128);
const QColor deleteShadowColour(0, 0, 128);
} // namespace

void TfrmPirupoMemo::btnDeleteClick()
{
    const interaction::Decision d = state_.interaction.decide(Action::Delete);
    if (d.verdict == Verdict::RunAfter)
        state_.interaction.defer(Action::Delete);
    if (d.verdict != Verdict::RunNow)
        return;
    // Every way out looks at the folder once and starts the watch again.
    const WatchRunner::Pause pause(*watcher_, true);
    SheetStack& stack = state_.stack;
    const int t = stack.currentEntry();
    const int slot = stack.currentSlot();
    const QColor memoColour = column_->sheet(slot)->paperColour();
    const QColor shadowColour = column_->shadow(slot)->brushColour();
    column_->setColours(slot, deleteMemoColour, deleteShadowColour);
    const auto restore = [&] {
        column_->setColours(slot, memoColour, shadowColour);
        pager_->setRange(stack.pageCount(), stack.position());
    };
    const auto finish = [&] {
        restore();
        watcher_->run();
    };

    if (t == stack.pageCount()) {
        questions_.ask(Prompt::DeleteBlank);
        finish();
        return;
    }
    const bool toTrash = state_.settings.deleteToRecycleBin;
    if (questions_.ask(toTrash ? Prompt::ConfirmTrash : Prompt::ConfirmDelete) != Answer::Ok) {
        finish();
        return;
    }
    const QString path = stack.memos()[t].path;
    PlatformServices& platform = *state_.deps.platform;
    const bool deleted = toTrash ? platform.moveToTrash(path) : platform.removeFile(path);
    if (!deleted && QFileInfo::exists(path)) {
        // The memo is still there: keep it listed rather than pretend it is gone.
        questions_.ask(Prompt::DeleteFailed, {QDir::toNativeSeparators(path)});
        finish();
        return;
    }
    // Whatever was typed on the deleted sheet goes with it.
    stack.setModified(slot, false);
    stack.removeEntry(t);
    state_.watch.folderCheck().ownFileRemoved();
    // The deleted sheet slides out, then gets its colours back, before the
    // current sheet moves to one that still shows an entry.
    if (state_.settings.smoothScroll != 0)
        column_->playDeleteSlide(slot);
    restore();
    stack.correctCurrentSlot();
    column_->load();
    column_->updateVisibility();
    showCurrent();
    watcher_->run();
}

} // namespace window
