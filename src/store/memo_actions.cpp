// Creating a memo on the blank sheet and deleting the current memo.
#include "app/Pmmain.h"

#include "platform/platform_services.h"
#include "store/memo_file.h"
#include "view/paging_rules.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QThread>
#include <QTimer>

namespace {
// These are the colours the current sheet and its shadow take while a delete is being confirmed;
// finish() restores the saved ones.
const QColor deleteMemoColour(0, 128, 128);
const QColor deleteShadowColour(0, 0, 128);

// The animation's frame pause: paint, then wait without letting input through.
void animationPause(QWidget* window)
{
    // repaint() paints at once, and the sleep blocks the event loop, so no input is handled
    // between frames.
    window->repaint();
    QThread::msleep(10);
}
} // namespace

// This acts only when offset is 0 or 1 and that sheet is the blank page at pageCount_. Otherwise
// it returns true and does nothing. It returns false only when the file could not be created.
bool TfrmPirupoMemo::startNewMemo(int offset)
{
    if (offset != 0 && offset != 1)
        return true;
    if (position_ + offset != pageCount_)
        return true;
    // At the file limit the blank sheet's text is thrown away, not saved. modified_ is indexed by
    // slot plus one, so offsets 0 and 1 use entries 1 and 2.
    if (pageCount_ > maxMemoFiles) {
        prompt(Prompt::MaxFiles,
               {QStringLiteral("最大ファイル数に達しました。これ以上扱えません。"),
                offset == 0 ? QStringLiteral("zo Memo") : QStringLiteral("Pirupo Memo")});
        loadingSheets_ = true;
        sheet(offset)->clear();
        loadingSheets_ = false;
        modified_[static_cast<size_t>(offset + 1)] = false;
        return true;
    }
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    QString createdPath;
    const memofile::WriteResult result = memofile::createNewMemo(
        *deps_.fileOps, settings_.memoFolder, deps_.clock->nowLocal(), bytes, createdPath);
    if (!result.ok()) {
        // The sheet stays the blank sheet, modified; the next save point tries
        // again rather than every key asking anew.
        newMemoFailed_ = true;
        reportUnsavedSheet(settings_.memoFolder, describe(result.error));
        return false;
    }
    newMemoFailed_ = false;
    // The blank entry becomes the new memo and the entry after it is cleared as the new blank. For
    // example, with pageCount_ 5, entry 5 gets the path, pageCount_ becomes 6 and entry 6 is
    // emptied.
    MemoEntry& entry = memoList_[pageCount_];
    entry.path = createdPath;
    ++pageCount_;
    memoList_[pageCount_] = MemoEntry{};
    barPosi_->setMaximum(pageCount_);   // a larger maximum never moves the value
    // The new file already holds the sheet's text of this moment.
    filetimes::alignUpdatedToCreated(entry.path);
    refreshDateLabel(offset, entry);
    modified_[static_cast<size_t>(offset + 1)] = false;
    updateSheetVisibility(pageCount_, position_);
    showPageNumber(position_ + currentSlot_);
    return true;
}

void TfrmPirupoMemo::btnDeleteClick()
{
    // The file-check timer stays stopped until finish(), which restarts it only once viewReady_ is
    // set.
    timFileCheck_->stop();
    const int t = position_ + currentSlot_;
    SheetEdit* memo = sheet(currentSlot_);
    ShadowShape* shadow = shp_[static_cast<size_t>(slotIndex(currentSlot_))];
    const QColor memoColour = memo->paperColour();
    const QColor shadowColour = shadow->brushColour();
    setSheetColours(currentSlot_, deleteMemoColour, deleteShadowColour);

    const auto finish = [&] {
        setSheetColours(currentSlot_, memoColour, shadowColour);
        // The blocker keeps these slider changes from reaching its signal handlers.
        const QSignalBlocker block(barPosi_);
        barPosi_->setMaximum(pageCount_);
        barPosi_->setValue(position_);
        if (viewReady_)
            timFileCheck_->start();
    };

    // Page pageCount_ is the blank sheet, which has no file.
    if (t == pageCount_) {
        prompt(Prompt::DeleteBlank,
               {QStringLiteral("このページは削除できません"), QStringLiteral("削除")});
        finish();
        return;
    }
    const bool toTrash = settings_.deleteToRecycleBin;
    const Answer answer =
        prompt(toTrash ? Prompt::ConfirmTrash : Prompt::ConfirmDelete,
               {toTrash ? QStringLiteral("ゴミ箱へ移動します") : QStringLiteral("削除します"),
                QStringLiteral("削除"), Buttons::OkCancel});
    if (answer != Answer::Ok) {
        finish();
        return;
    }
    const QString path = memoList_[t].path;
    const bool deleted =
        toTrash ? deps_.platform->moveToTrash(path) : deps_.platform->removeFile(path);
    // A failed delete whose file is gone anyway is treated as a delete.
    if (!deleted && QFileInfo::exists(path)) {
        // The memo is still there: keep it listed rather than pretend it is gone.
        prompt(Prompt::DeleteFailed,
               {QStringLiteral("メモを削除できませんでした。\r\n") + QDir::toNativeSeparators(path),
                QStringLiteral("削除"), Buttons::Ok, Icon::Warning});
        finish();
        return;
    }
    // Whatever was typed on the deleted sheet goes with it.
    modified_[static_cast<size_t>(currentSlot_ + 1)] = false;
    pageCount_ = memoList_.removeEntry(t, pageCount_);
    // removeEntry returns the new count, and position_ may not pass it.
    if (pageCount_ < position_)
        position_ = pageCount_;
    // What the slider's change would correct when its maximum drops.
    currentSlot_ = correctCurrentSlot(currentSlot_, position_, pageCount_);
    if (settings_.smoothScroll != 0)
        playDeleteAnimation();
    loadSheets(pageCount_, position_);
    updateSheetVisibility(pageCount_, position_);
    showPageNumber(position_ + currentSlot_);
    finish();
}

// Saves the positions of the five slots' widgets and slides the current slot left in 16 steps. It
// then moves the sheets and shadows of the later slots up in 14 steps and puts every widget back.
// loadSheets() then shows the new contents.
void TfrmPirupoMemo::playDeleteAnimation()
{
    struct Saved { QWidget* w; QPoint p; };
    std::vector<Saved> saved;
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        for (QWidget* w : std::initializer_list<QWidget*>{mem_[s], shp_[s], labDate_[s]})
            saved.push_back({w, w->pos()});
    }
    const size_t cur = static_cast<size_t>(slotIndex(currentSlot_));
    // For a sheet 300 wide, u is 313/15 = 20, so 16 steps move it 320, past its own width.
    const int u = (sheet(0)->width() + 13) / 15;
    for (int i = 0; i < 16; ++i) {
        for (QWidget* w : std::initializer_list<QWidget*>{mem_[cur], shp_[cur], labDate_[cur]})
            w->move(w->x() - u, w->y());
        animationPause(this);
    }
    // For a sheet 200 high, v is 216/15 = 14, so 14 steps move 196.
    const int v = (sheet(0)->height() + 16) / 15;
    for (int i = 0; i < 14; ++i) {
        for (int k = currentSlot_ + 1; k <= 2; ++k) {
            const size_t s = static_cast<size_t>(slotIndex(k));
            for (QWidget* w : std::initializer_list<QWidget*>{mem_[s], shp_[s]})
                w->move(w->x(), w->y() - v);
        }
        animationPause(this);
    }
    for (const Saved& s : saved)
        s.w->move(s.p);
}
