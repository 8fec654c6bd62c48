// Creating a memo on the blank sheet and deleting the current memo.
#include "app/Pmmain.h"

#include "app/messages.h"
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
const QColor deleteMemoColour(0, 128, 128);
const QColor deleteShadowColour(0, 0, 128);

// The animation's frame pause: paint, then wait without letting input through.
void animationPause(QWidget* window)
{
    window->repaint();
    QThread::msleep(10);
}
} // namespace

bool TfrmPirupoMemo::startNewMemo(int offset)
{
    if (offset != 0 && offset != 1)
        return true;
    if (!stack_.isNewMemoSheet(offset))
        return true;
    if (stack_.pageCount() > maxMemoFiles) {
        const PromptText refusal = messageFor(Prompt::MaxFiles);
        ask(Prompt::MaxFiles, offset == 0 ? refusal : lowerSheetVariant(refusal));
        loadingSheets_ = true;
        sheet(offset)->clear();
        loadingSheets_ = false;
        stack_.setModified(offset, false);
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
        return keepElsewhere(offset, QString(), settings_.memoFolder, describe(result.error));
    }
    newMemoFailed_ = false;
    rescuedCopies_.release(*deps_.fileOps, QString());
    watch_.folderCheck().ownFileAdded();
    MemoEntry& entry = stack_.appendMemo(createdPath);
    barPosi_->setMaximum(stack_.pageCount());   // a larger maximum never moves the value
    // The new file already holds the sheet's text of this moment.
    filetimes::alignUpdatedToCreated(entry.path);
    refreshDateLabel(offset, entry);
    stack_.setModified(offset, false);
    sheet(offset)->document()->setModified(false);
    updateSheetVisibility(stack_.pageCount(), stack_.position());
    showPageNumber(stack_.currentEntry());
    return true;
}

void TfrmPirupoMemo::btnDeleteClick()
{
    timFileCheck_->stop();
    const int t = stack_.currentEntry();
    const int slot = stack_.currentSlot();
    SheetEdit* memo = sheet(slot);
    ShadowShape* shadow = shp_[static_cast<size_t>(slotIndex(slot))];
    const QColor memoColour = memo->paperColour();
    const QColor shadowColour = shadow->brushColour();
    setSheetColours(slot, deleteMemoColour, deleteShadowColour);

    const auto finish = [&] {
        setSheetColours(slot, memoColour, shadowColour);
        const QSignalBlocker block(barPosi_);
        barPosi_->setMaximum(stack_.pageCount());
        barPosi_->setValue(stack_.position());
    };
    // Every way out looks at the folder once and starts the watch again.
    const auto watchAgain = [&] {
        checkMemoFiles();
        if (phase_ == Phase::Shown)
            timFileCheck_->start();
    };

    if (t == stack_.pageCount()) {
        prompt(Prompt::DeleteBlank);
        finish();
        watchAgain();
        return;
    }
    const bool toTrash = settings_.deleteToRecycleBin;
    if (prompt(toTrash ? Prompt::ConfirmTrash : Prompt::ConfirmDelete) != Answer::Ok) {
        finish();
        watchAgain();
        return;
    }
    const QString path = stack_.memos()[t].path;
    const bool deleted =
        toTrash ? deps_.platform->moveToTrash(path) : deps_.platform->removeFile(path);
    if (!deleted && QFileInfo::exists(path)) {
        // The memo is still there: keep it listed rather than pretend it is gone.
        prompt(Prompt::DeleteFailed, {QDir::toNativeSeparators(path)});
        finish();
        watchAgain();
        return;
    }
    // Whatever was typed on the deleted sheet goes with it.
    stack_.setModified(slot, false);
    stack_.removeEntry(t);
    watch_.folderCheck().ownFileRemoved();
    // The deleted sheet slides out, then gets its colours back, before the
    // current sheet moves to one that still shows an entry.
    if (settings_.smoothScroll != 0)
        playDeleteAnimation(slot);
    finish();
    stack_.correctCurrentSlot();
    loadSheets(stack_.pageCount(), stack_.position());
    updateSheetVisibility(stack_.pageCount(), stack_.position());
    showPageNumber(stack_.currentEntry());
    placeSheetButtons();
    watchAgain();
}

void TfrmPirupoMemo::playDeleteAnimation(int current)
{
    struct Saved { QWidget* w; QPoint p; };
    std::vector<Saved> saved;
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        for (QWidget* w : std::initializer_list<QWidget*>{mem_[s], shp_[s], labDate_[s]})
            saved.push_back({w, w->pos()});
    }
    const size_t cur = static_cast<size_t>(slotIndex(current));
    const int u = (sheet(0)->width() + 13) / 15;
    for (int i = 0; i < 16; ++i) {
        for (QWidget* w : std::initializer_list<QWidget*>{mem_[cur], shp_[cur], labDate_[cur]})
            w->move(w->x() - u, w->y());
        animationPause(this);
    }
    const int v = (sheet(0)->height() + 16) / 15;
    for (int i = 0; i < 14; ++i) {
        for (int k = current + 1; k <= 2; ++k) {
            const size_t s = static_cast<size_t>(slotIndex(k));
            for (QWidget* w : std::initializer_list<QWidget*>{mem_[s], shp_[s]})
                w->move(w->x(), w->y() - v);
        }
        animationPause(this);
    }
    for (const Saved& s : saved)
        s.w->move(s.p);
}
