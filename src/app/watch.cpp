// The change watch: once a second, what other programs did to the memo folder
// and to the memo being edited is settled with the user and shown.
#include "app/Pmmain.h"

#include "store/memo_file.h"
#include "view/sheet_widgets.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include <array>

using changewatch::EditedFile;

namespace {

// Where the user was on a sheet: a reload that brings the same memo back with
// the same text puts the cursor and the scrolling back there.
struct SheetPlace {
    QString path;
    QString text;
    int anchor = 0;
    int cursor = 0;
    int scroll = 0;
};

SheetPlace placeOn(const QPlainTextEdit* m, const QString& path)
{
    const QTextCursor c = m->textCursor();
    return {path, path.isEmpty() ? QString() : m->toPlainText(), c.anchor(), c.position(),
            m->verticalScrollBar()->value()};
}

void restorePlace(QPlainTextEdit* m, const SheetPlace& p)
{
    QTextCursor c(m->document());
    const int end = static_cast<int>(p.text.size());
    c.setPosition(std::min(p.anchor, end));
    c.setPosition(std::min(p.cursor, end), QTextCursor::KeepAnchor);
    m->setTextCursor(c);
    m->verticalScrollBar()->setValue(p.scroll);
}

} // namespace

void TfrmPirupoMemo::timFileCheckTimer()
{
    // A run that waits on a question never overlaps the next tick.
    // A tick delivered while the timer is stopped (inside a question, say)
    // leaves it stopped.
    const bool wasActive = timFileCheck_->isActive();
    timFileCheck_->stop();
    checkMemoFiles();
    if (wasActive && phase_ == Phase::Shown && ending_ == Ending::No && !settingsOpen_)
        timFileCheck_->start();
}

bool TfrmPirupoMemo::checkMemoFiles(std::optional<int> savingOffset)
{
    const bool forSave = savingOffset.has_value();
    const int examined = savingOffset.value_or(stack_.currentSlot());
    const bool anyModified = stack_.modified(-1) || stack_.modified(0) || stack_.modified(1);
    if (!anyModified)
        unsavedInRun_ = false;
    // A sheet a run could not save waits for the user's own next save; ticks
    // do not report it again every second.
    if (!forSave && unsavedInRun_)
        return false;
    changewatch::RunState state;
    state.questionOpen = questionsOpen_ > 0;
    state.running = watchRunning_;
    state.settingsOpen = settingsOpen_;
    state.pageChanging = pageGate_.running() || loadingSheets_;
    state.away = phase_ != Phase::Shown || ending_ != Ending::No;
    state.atBlank = stack_.isBlankAt(examined);
    state.editedModified = stack_.modified(examined);
    // A copy: questions may take the user a while, but nothing changes the list meanwhile.
    const MemoEntry edited =
        state.atBlank ? MemoEntry{} : stack_.memos()[stack_.entryAt(examined)];

    watchRunning_ = true;
    const auto ask = [this](Prompt p) { return prompt(p); };
    const changewatch::Plan plan = watch_.look(state, forSave, edited, settings_.memoFolder,
                                               stack_.memos(), stack_.pageCount(), ask);
    bool done = !plan.deferred;
    if (plan.reload) {
        if (!saveBeforeRescan(examined, plan.editedChanged, plan.discardEdited)) {
            // Reloading now would throw away text that exists only on its sheet.
            unsavedInRun_ = true;
            done = false;
        } else {
            std::array<SheetPlace, 3> before;
            for (int k = -1; k <= 1; ++k)
                before[static_cast<size_t>(k + 1)] = placeOn(
                    sheet(k), stack_.isBlankAt(k) ? QString() : stack_.memos()[stack_.entryAt(k)].path);
            const int t = stack_.currentEntry();
            const bool atBlank = t == stack_.pageCount();
            const QString keep = atBlank ? QString() : stack_.memos()[t].path;
            const int pageCount = relistMemoFolder();
            // Files the saves above made again are part of what is now listed.
            watch_.folderCheck().listed(pageCount - 1);
            sortMemoList(stack_.memos(), pageCount, settings_.sortOrder);
            const int found = changewatch::findEntry(stack_.memos(), pageCount, keep);
            const changewatch::Place place =
                changewatch::placeAfterRescan(found, atBlank, t, stack_.currentSlot(), pageCount);
            stack_.relist(pageCount, place.position, place.currentSlot);
            // The slider follows without a page change of its own.
            setSliderRange(pageCount, place.position);
            if (!settingsOpen_)
                sheet(place.currentSlot)->setFocus(Qt::OtherFocusReason);
            loadSheets(pageCount, place.position);
            for (const SheetPlace& p : before) {
                for (int k = -1; k <= 1 && !p.path.isEmpty(); ++k) {
                    if (!stack_.isBlankAt(k) && stack_.memos()[stack_.entryAt(k)].path == p.path &&
                        sheet(k)->toPlainText() == p.text)
                        restorePlace(sheet(k), p);
                }
            }
            updateSheetVisibility(pageCount, place.position);
            placeSheetButtons();
            showPageNumber(stack_.currentEntry());
        }
    }
    watchRunning_ = false;
    return done;
}

bool TfrmPirupoMemo::saveBeforeRescan(int examined, bool examinedSettled, bool discardExamined)
{
    bool saved = true;
    for (int offset : {-1, 0, 1}) {
        if (!stack_.modified(offset))
            continue;
        if (offset == examined && discardExamined) {
            stack_.setModified(offset, false);
            continue;
        }
        if (!stack_.isBlankAt(offset) && !(offset == examined && examinedSettled)) {
            const EditedFile file = changewatch::examineEditedFile(
                stack_.memos()[stack_.entryAt(offset)], watch_.creationIndex());
            const auto ask = [this](Prompt p) { return prompt(p); };
            if (changewatch::resolve(file, ask).discard) {
                stack_.setModified(offset, false);
                continue;
            }
        }
        // A text only kept aside still counts as unsaved here: the rescan
        // would take it off the sheet the user is typing on.
        writeSheet(offset);
        saved = saved && !stack_.modified(offset);
    }
    return saved;
}

bool TfrmPirupoMemo::saveOverOutsideChange(int offset)
{
    if (ending_ == Ending::ShuttingDown)
        return saveAsNewMemo(offset);
    // Put off while a question is open: the file behind it stays as it is.
    if (!checkMemoFiles(offset))
        return false;
    // Still modified only when the run found the file as last seen after all.
    return writeSheet(offset);
}

bool TfrmPirupoMemo::saveAsNewMemo(int offset)
{
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    QString createdPath;
    const memofile::WriteResult result = memofile::createNewMemo(
        *deps_.fileOps, settings_.memoFolder, deps_.clock->nowLocal(), bytes, createdPath);
    if (!result.ok()) {
        // The memo folder itself may be gone.
        const MemoEntry& entry = stack_.memos()[stack_.entryAt(offset)];
        return keepElsewhere(offset, entry.path, settings_.memoFolder, describe(result.error));
    }
    stack_.setModified(offset, false);
    return true;
}

int TfrmPirupoMemo::relistMemoFolder()
{
    CreationIndex& index = watch_.creationIndex();
    if (index.folder() != settings_.memoFolder)
        index.reset(settings_.memoFolder);
    const int pageCount = scanMemoFolder(settings_.memoFolder, stack_.memos());
    settleCreationTimes(index, stack_.memos(), pageCount, QFileInfo(settings_.memoFolder).isDir());
    index.save(*deps_.fileOps, creationIndexFile_);
    return pageCount;
}

void TfrmPirupoMemo::timIdleSaveTimer()
{
    if (questionsOpen_ > 0 || settingsOpen_ || watchRunning_ || pageGate_.running() ||
        loadingSheets_ || ending_ != Ending::No) {
        timIdleSave_->start();   // once the way is clear
        return;
    }
    for (int offset : {-1, 0, 1})
        saveSheet(offset);
}
