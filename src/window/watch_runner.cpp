#include "window/watch_runner.h"

#include "store/memo_file.h"
#include "store/newest_record.h"
#include "view/sheet_widgets.h"
#include "window/pager.h"
#include "window/sheet_column.h"

#include <QFileInfo>
#include <QTimer>

#include <utility>

using platform::Prompt;
using platform::describe;
using store::CreationIndex;
using store::MemoEntry;
using store::scanMemoFolder;
using store::settleCreationTimes;
using store::sortMemoList;
using view::SheetStack;

namespace window {

using interaction::Action;
using interaction::Step;
using interaction::Verdict;

WatchRunner::WatchRunner(WindowState& state, Questions& questions, SheetColumn& column,
                         Pager& pager, QWidget* window)
    : QObject(window), state_(state), questions_(questions), column_(column), pager_(pager),
      window_(window)
{
    setObjectName(QStringLiteral("watchRunner"));
    timFileCheck_ = new QTimer(this);
    timFileCheck_->setObjectName(QStringLiteral("timFileCheck"));
    timFileCheck_->setInterval(1000);
    connect(timFileCheck_, &QTimer::timeout, this, [this] { tick(); });
    // Typing keeps pushing the save back; a pause of this long writes the sheet.
    timIdleSave_ = new QTimer(this);
    timIdleSave_->setObjectName(QStringLiteral("timIdleSave"));
    timIdleSave_->setInterval(2000);
    timIdleSave_->setSingleShot(true);
    connect(timIdleSave_, &QTimer::timeout, this, [this] { idleSave(); });
}

void WatchRunner::start() { timFileCheck_->start(); }
void WatchRunner::stop() { timFileCheck_->stop(); }

void WatchRunner::resume()
{
    if (state_.phase == WindowState::Phase::Shown && !state_.ending() && !state_.settingsOpen() &&
        window_->isVisible())
        timFileCheck_->start();
}

WatchRunner::Pause::Pause(WatchRunner& runner, bool restart)
    : runner_(runner), restart_(restart || runner.timFileCheck_->isActive())
{
    runner_.timFileCheck_->stop();
}

WatchRunner::Pause::~Pause()
{
    if (restart_)
        runner_.resume();
}

void WatchRunner::edited() { timIdleSave_->start(); }

void WatchRunner::tick()
{
    // A window never painted still gets its whole list here.
    listWhole();
    // A tick delivered while the timer is stopped (inside a question, say)
    // leaves it stopped; a run that waits on a question never overlaps the next.
    const Pause pause(*this);
    if (state_.interaction.decide(Action::WatchTick).verdict == Verdict::RunNow)
        run();
}

bool WatchRunner::run(std::optional<int> savingOffset)
{
    SheetStack& stack = state_.stack;
    const bool forSave = savingOffset.has_value();
    const int examined = savingOffset.value_or(stack.currentSlot());
    if (!stack.modified(-1) && !stack.modified(0) && !stack.modified(1))
        unsavedInRun_ = false;
    // A sheet a run could not save waits for the user's own next save; ticks
    // do not report it again every second.
    if (!forSave && unsavedInRun_)
        return false;
    changewatch::RunState run;
    run.questionOpen = state_.running(Step::Question);
    run.running = state_.running(Step::WatchRun);
    run.settingsOpen = state_.settingsOpen();
    run.pageChanging = state_.running(Step::PageChange) || state_.running(Step::Loading);
    run.away = state_.phase != WindowState::Phase::Shown || state_.ending();
    run.atBlank = stack.isBlankAt(examined);
    run.editedModified = stack.modified(examined);
    // A copy: questions may take the user a while, but nothing changes the list meanwhile.
    const MemoEntry edited = run.atBlank ? MemoEntry{} : stack.memos()[stack.entryAt(examined)];

    const interaction::InteractionState::Scope running(state_.interaction, Step::WatchRun);
    const auto ask = [this](Prompt p) { return questions_.ask(p); };
    const changewatch::Plan plan = state_.watch.look(run, forSave, edited, state_.settings.memoFolder,
                                                     stack.memos(), stack.pageCount(), ask);
    if (!plan.reload) {
        if (plan.folderAsListed)
            recordNewest(*plan.folderAsListed, plan.folderLookedAtSeconds);
        return !plan.deferred;
    }
    if (!saveBeforeRescan(examined, plan.editedChanged, plan.discardEdited)) {
        // Reloading now would throw away text that exists only on its sheet.
        unsavedInRun_ = true;
        return false;
    }
    reload();
    return !plan.deferred;
}

void WatchRunner::listWhole()
{
    if (std::exchange(state_.listWhole, true))
        return;
    // Start-up's own listing: the folder check's first look still counts the files.
    reload(false);
}

void WatchRunner::reload(bool countListed)
{
    SheetStack& stack = state_.stack;
    const SheetColumn::Places before = column_.places();
    const int t = stack.currentEntry();
    const bool atBlank = t == stack.pageCount();
    const QString keep = atBlank ? QString() : stack.memos()[t].path;
    const int pageCount = relist();
    // Files the saves before made again are part of what is now listed.
    if (countListed)
        state_.watch.folderCheck().listed(pageCount - 1);
    sortMemoList(stack.memos(), pageCount, state_.settings.sortOrder);
    const int found = changewatch::findEntry(stack.memos(), pageCount, keep);
    const changewatch::Place place =
        changewatch::placeAfterRescan(found, atBlank, t, stack.currentSlot(), pageCount);
    stack.relist(pageCount, place.position, place.currentSlot);
    if (listedFolder_)
        recordNewest(*listedFolder_, listedAtSeconds_);
    // The slider follows without a page change of its own.
    pager_.setRange(pageCount, place.position);
    if (!state_.settingsOpen())
        column_.sheet(place.currentSlot)->setFocus(Qt::OtherFocusReason);
    column_.load();
    column_.restore(before);
    column_.updateVisibility();
    column_.placeSheetButtons();
    pager_.showPageNumber();
}

bool WatchRunner::saveBeforeRescan(int examined, bool examinedSettled, bool discardExamined)
{
    SheetStack& stack = state_.stack;
    bool saved = true;
    for (int offset : {-1, 0, 1}) {
        if (!stack.modified(offset))
            continue;
        if (offset == examined && discardExamined) {
            stack.setModified(offset, false);
            continue;
        }
        if (!stack.isBlankAt(offset) && !(offset == examined && examinedSettled)) {
            const auto ask = [this](Prompt p) { return questions_.ask(p); };
            if (state_.watch.settle(stack.memos()[stack.entryAt(offset)], ask).discard) {
                stack.setModified(offset, false);
                continue;
            }
        }
        // A text only kept aside still counts as unsaved here: the rescan
        // would take it off the sheet the user is typing on.
        column_.writeSheet(offset);
        saved = saved && !stack.modified(offset);
    }
    return saved;
}

bool WatchRunner::saveOverOutsideChange(int offset)
{
    if (state_.shuttingDown())
        return saveAsNewMemo(offset);
    // Put off while a question is open: the file behind it stays as it is.
    if (!run(offset))
        return false;
    // Still modified only when the run found the file as last seen after all.
    return column_.writeSheet(offset);
}

bool WatchRunner::saveAsNewMemo(int offset)
{
    const QByteArray bytes = memofile::encodeMemo(column_.sheet(offset)->toPlainText());
    QString createdPath;
    const memofile::WriteResult result =
        memofile::createNewMemo(*state_.deps.fileOps, state_.settings.memoFolder,
                                state_.deps.clock->nowLocal(), bytes, createdPath);
    if (!result.ok()) {
        // The memo folder itself may be gone.
        const MemoEntry& entry = state_.stack.memos()[state_.stack.entryAt(offset)];
        return column_.keepElsewhere(offset, entry.path, state_.settings.memoFolder,
                                     describe(result.error));
    }
    state_.stack.setModified(offset, false);
    return true;
}

void WatchRunner::recordNewest(const filetimes::PathStamp& folderBefore, std::int64_t listedAtSeconds)
{
    // What the next start shows first, while nothing changes the folder. The
    // record stands for a listing of the folder with the index kept on disk.
    if (!state_.listWhole || state_.settings.sortOrder != 1 ||
        state_.watch.creationIndex().changed())
        return;
    store::recordNewestMemos(*state_.deps.fileOps, state_.newestRecordFile,
                             state_.settings.memoFolder, folderBefore, listedAtSeconds,
                             state_.creationIndexFile, state_.stack.memos(),
                             state_.stack.pageCount(), newestShownAtStart, &keptRecord_);
}

int WatchRunner::relist()
{
    CreationIndex& index = state_.watch.creationIndex();
    const QString& folder = state_.settings.memoFolder;
    // Start-up may have shown the newest memos without reading the index;
    // a file kept for another folder gives an empty index for this one.
    if (index.folder() != folder)
        index.load(state_.creationIndexFile, folder);
    listedFolder_ = filetimes::pathStamp(folder);
    listedAtSeconds_ = filetimes::wallClockSeconds();
    const int pageCount = scanMemoFolder(folder, state_.stack.memos());
    settleCreationTimes(index, state_.stack.memos(), pageCount, QFileInfo(folder).isDir());
    index.save(*state_.deps.fileOps, state_.creationIndexFile);
    return pageCount;
}

void WatchRunner::idleSave()
{
    switch (state_.interaction.decide(Action::IdleSave).verdict) {
    case Verdict::RunNow:
        column_.saveAll();
        break;
    case Verdict::RunAfter:
        timIdleSave_->start();   // once the way is clear
        break;
    case Verdict::Drop:
        break;
    }
}

} // namespace window
