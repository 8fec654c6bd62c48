// The five sheets: geometry, visibility, loading, saving and focus.
#include "app/Pmmain.h"

#include "app/messages.h"
#include "store/memo_file.h"
#include "store/rescued_memos.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QAbstractScrollArea>
#include <QWheelEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

Q_LOGGING_CATEGORY(sheetsLog, "pirupomemo.sheets", QtWarningMsg)

namespace {
const QColor sheetWhite(0xFF, 0xFF, 0xFF);
const QColor sheetFocused(0xFF, 0xFF, 0xC0);   // 0xC0FFFF as BGR
const QColor shadowGrey(0x55, 0x55, 0x55);
constexpr qint64 peekSheetBytes = 64 * 1024;
// Larger memos show their head first: laying out megabytes of text takes far
// longer than one repaint, and paging must not wait for it.
constexpr qint64 wholeMemoBytes = 256 * 1024;
// Larger memos are only ever shown by their head: taking one whole would hold
// the window for seconds (half a second for 5 MB, growing faster than the
// size) and take hundreds of megabytes.
constexpr qint64 editableMemoBytes = 8 * 1024 * 1024;

QRect toRect(const SheetRect& r) { return {r.left, r.top, r.width, r.height}; }
} // namespace

void TfrmPirupoMemo::layoutSheets()
{
    layout_ = ::layoutSheets(height(), frameWidth(), sheetCount());
    for (int s = 0; s < slotCount; ++s) {
        const SlotGeometry& g = layout_.slots[static_cast<size_t>(s)];
        mem_[static_cast<size_t>(s)]->setGeometry(toRect(g.memo));
        shp_[static_cast<size_t>(s)]->setGeometry(toRect(g.shadow));
        labDate_[static_cast<size_t>(s)]->setGeometry(toRect(g.dateLabel));
    }
    placeSheetButtons();
}

void TfrmPirupoMemo::placeSheetButtons()
{
    const auto tops = ::placeSheetButtons(layout_, stack_.currentSlot(), btnDelete_->height());
    if (!tops)
        return;
    btnDelete_->move(btnDelete_->x(), tops->erase);
    btnPrint_->move(btnPrint_->x(), tops->print);
    btnCamera_->move(btnCamera_->x(), tops->camera);
}

void TfrmPirupoMemo::updateSheetVisibility(int pageCount, int position)
{
    const SheetVisibility v = sheetVisibility(sheetCount(), pageCount, position);
    for (int s = 0; s < slotCount; ++s) {
        const size_t i = static_cast<size_t>(s);
        if (v.slot[i] != Visibility::Keep) {
            const bool show = v.slot[i] == Visibility::Show;
            mem_[i]->setVisible(show);
            shp_[i]->setVisible(show);
        }
        if (v.label[i] != Visibility::Keep)
            labDate_[i]->setVisible(v.label[i] == Visibility::Show);
    }
}

void TfrmPirupoMemo::showPageNumber(int n)
{
    labPage_->setText(QString::number(n) + QLatin1String(pageNumberSeparator) +
                      QString::number(stack_.pageCount()));
}

void TfrmPirupoMemo::loadSheets(int pageCount, int position)
{
    const SheetLoadPlan plan =
        planSheetLoad(sheetCount(), pageCount, position,
                      [&](int entry) { return stack_.memos().isBlank(entry, pageCount); });
    // Every sheet gets its text anew.
    filler_->cancel();
    loadingSheets_ = true;
    // Text kept elsewhere is no longer on any sheet: its copies stay.
    rescuedCopies_.forgetAll();
    QStringList unreadable, atRisk;
    QString tooLarge;
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        const std::optional<bool> load = plan.load[s];
        if (!load)
            continue;
        SheetEdit* m = mem_[s];
        const bool editable = k >= -1 && k <= 1;
        if (!*load) {
            m->clear();
            if (editable) {
                m->setReadOnly(false);
                stack_.setPartial(k, false);
                stack_.setGuarded(k, false);
            }
            continue;
        }
        const MemoEntry& entry = stack_.memos()[position + k];
        QString text;
        // Sheets that only peek in never need a huge memo whole: its first
        // lines are all they show, and they are never edited. A full sheet
        // takes a huge memo whole when the user goes to it.
        const bool lookOnly = !editable || (sheetCount() == 1 && k != 0);
        const qint64 size = QFileInfo(entry.path).size();
        const bool focused = !lookOnly && stack_.focusedSlot() == k;
        const bool whole = !lookOnly && size <= editableMemoBytes &&
                           (focused || size <= wholeMemoBytes);
        if (focused && size > editableMemoBytes)
            tooLarge = entry.path;
        bool truncated = false;
        bool unchanged = true;
        // Only a sheet that can be edited needs to know whether saving keeps its bytes.
        bool* keeps = editable ? &unchanged : nullptr;
        const bool ok = whole ? memofile::loadMemo(entry.path, text, keeps)
                              : memofile::loadMemoBeginning(entry.path, peekSheetBytes, text,
                                                            truncated, keeps);
        if (editable) {
            stack_.setPartial(k, ok && truncated);
            stack_.setGuarded(k, false);
        }
        if (!ok) {
            // Never let a sheet over an unreadable file be saved: that would replace it.
            m->clear();
            if (editable)
                m->setReadOnly(true);
            if (said_.first(Prompt::LoadFailed, entry.path)) {
                unreadable << QDir::toNativeSeparators(entry.path);
            }
        } else {
            m->setPlainText(text);
            if (editable)
                guardSheet(k, entry.path, truncated, unchanged, !lookOnly, atRisk);
        }
        labDate_[s]->setText(formatDateLabel(entry));
    }
    stack_.clearModified();
    loadingSheets_ = false;
    if (!unreadable.isEmpty())
        prompt(Prompt::LoadFailed, {unreadable.join(QStringLiteral("\r\n"))});
    if (!atRisk.isEmpty())
        prompt(Prompt::MemoBytesAtRisk, {atRisk.join(QStringLiteral("\r\n"))});
    if (!tooLarge.isEmpty())
        sayTooLarge(tooLarge);
}

bool TfrmPirupoMemo::saveSheet(int offset)
{
    // Edits made while the rest of the memo was going in: all of it goes in now.
    if (stack_.modified(offset) && filler_->filling(sheet(offset)))
        filler_->finish();
    // Only the head is on the sheet: writing it would cut the memo short.
    if (!stack_.modified(offset) || stack_.partial(offset))
        return true;
    if (!sheet(offset)->document()->isModified()) {
        // Every edit undone: the sheet holds what its file holds.
        stack_.setModified(offset, false);
        return true;
    }
    if (stack_.isBlankAt(offset))
        return saveBlankSheet(offset);
    const MemoEntry& entry = stack_.memos()[stack_.entryAt(offset)];
    if (changewatch::examineEditedFile(entry, watch_.creationIndex()) !=
        changewatch::EditedFile::Unchanged)
        return saveOverOutsideChange(offset);
    return writeSheet(offset);
}

bool TfrmPirupoMemo::saveBlankSheet(int offset)
{
    // Text on the blank sheet whose file could not be made yet: try again now.
    if (stack_.isNewMemoSheet(offset) && newMemoFailed_ && !sheet(offset)->toPlainText().isEmpty()) {
        return startNewMemo(offset);
    }
    stack_.setModified(offset, false);
    return true;
}

bool TfrmPirupoMemo::writeSheet(int offset)
{
    if (!stack_.modified(offset))
        return true;
    if (stack_.isBlankAt(offset))
        return saveBlankSheet(offset);
    MemoEntry& entry = stack_.memos()[stack_.entryAt(offset)];
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    const memofile::WriteResult result =
        QFileInfo::exists(entry.path)
            ? memofile::writeMemo(*deps_.fileOps, deps_.folders.dataFolder, entry.path, bytes)
            : memofile::createMemo(*deps_.fileOps, entry.path, bytes);
    if (!result.ok()) {
        // The message names what could not be written: the memo, or the
        // folder of its save journal.
        return keepElsewhere(offset, entry.path,
                             result.where.isEmpty() ? entry.path : result.where,
                             describe(result.error));
    }
    rescuedCopies_.release(*deps_.fileOps, entry.path);
    stack_.setModified(offset, false);
    sheet(offset)->document()->setModified(false);
    refreshDateLabel(offset, entry);
    return true;
}

bool TfrmPirupoMemo::keepElsewhere(int offset, const QString& memoPath, const QString& where,
                                   const QString& detail)
{
    // The sheet stays modified: the next save point tries its file again.
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    const rescued::Ledger::Kept kept = rescuedCopies_.keep(
        *deps_.fileOps, deps_.folders.dataFolder, memoPath, bytes, deps_.clock->nowLocal());
    const QString place = QDir::toNativeSeparators(where);
    if (!kept.result.ok()) {
        reportUnsavedSheet(Prompt::SaveFailed, {detail, place});
        return false;
    }
    if (kept.first) {
        qCWarning(sheetsLog, "a memo that could not be saved was kept in %s", qPrintable(kept.path));
        reportUnsavedSheet(Prompt::SaveKeptElsewhere,
                           {detail, place, QDir::toNativeSeparators(kept.path)});
    }
    return true;
}

void TfrmPirupoMemo::loadWholeMemo(int offset)
{
    QString text;
    bool unchanged = true;
    const QString path = stack_.memos()[stack_.entryAt(offset)].path;
    if (QFileInfo(path).size() > editableMemoBytes) {
        sayTooLarge(path);
        return;   // it stays read-only, with its head
    }
    if (!memofile::loadMemo(path, text, &unchanged))
        return;   // it stays read-only, with its head
    loadingSheets_ = true;
    filler_->start(sheet(offset), text);
    QStringList atRisk;
    guardSheet(offset, path, false, unchanged, true, atRisk);
    loadingSheets_ = false;
    if (!atRisk.isEmpty())
        prompt(Prompt::MemoBytesAtRisk, atRisk);
}

void TfrmPirupoMemo::sheetFilled(int offset)
{
    stack_.setPartial(offset, false);
    // The slices were not edits; what the user typed meanwhile is.
    if (!stack_.modified(offset))
        sheet(offset)->document()->setModified(false);
    else
        timIdleSave_->start();
}

void TfrmPirupoMemo::sayTooLarge(const QString& path)
{
    if (said_.first(Prompt::MemoTooLarge, path))
        prompt(Prompt::MemoTooLarge, {QString::number(QFileInfo(path).size() / (1024 * 1024)),
                                      QDir::toNativeSeparators(path)});
}

void TfrmPirupoMemo::guardSheet(int offset, const QString& path, bool truncated, bool unchanged,
                                bool report, QStringList& atRisk)
{
    stack_.setGuarded(offset, !unchanged);
    sheet(offset)->setReadOnly(truncated || !unchanged);
    if (!unchanged && report && said_.first(Prompt::MemoBytesAtRisk, path)) {
        atRisk << QDir::toNativeSeparators(path);
    }
}

void TfrmPirupoMemo::sheetEditRefused(int offset)
{
    if (!stack_.guarded(offset) || stack_.partial(offset))
        return;
    const QString path = stack_.memos()[stack_.entryAt(offset)].path;
    if (prompt(Prompt::ConvertMemo, {QDir::toNativeSeparators(path)}) != Answer::Yes)
        return;
    stack_.setGuarded(offset, false);
    sheet(offset)->setReadOnly(false);
    sheet(offset)->setFocus();
}

void TfrmPirupoMemo::refreshDateLabel(int offset, MemoEntry& entry)
{
    // Times that cannot be read keep their previous values.
    LocalFileTime created = 0, updated = 0;
    if (readMemoTimes(entry.path, created, updated)) {
        CreationIndex& index = watch_.creationIndex();
        entry.birth = created;
        entry.created = index.settle(entry.path, created);
        entry.updated = updated;
        if (index.changed())
            index.save(*deps_.fileOps, creationIndexFile_);
    }
    labDate_[static_cast<size_t>(slotIndex(offset))]->setText(formatDateLabel(entry));
}

void TfrmPirupoMemo::reportUnsavedSheet(Prompt id, const QStringList& args)
{
    // Focus moves while the message is up; that must not ask again.
    if (reportingSaveFailure_ || ending_ == Ending::ShuttingDown)
        return;
    reportingSaveFailure_ = true;
    prompt(id, args);
    reportingSaveFailure_ = false;
}

void TfrmPirupoMemo::sheetTextChanged(int offset)
{
    if (loadingSheets_)
        return;
    stack_.setModified(offset, true);
    timIdleSave_->start();
    // The upper sheet is never the blank sheet: it only records the edit.
    // Typing elsewhere leaves the watch's timer running.
    if (offset == -1 || !stack_.isNewMemoSheet(offset))
        return;
    const bool wasActive = timFileCheck_->isActive();
    timFileCheck_->stop();
    if (!newMemoFailed_)
        startNewMemo(offset);
    if (wasActive || phase_ == Phase::Shown)
        timFileCheck_->start();
}

void TfrmPirupoMemo::sheetFocusIn(int offset)
{
    if (stack_.focusedSlot() == offset)
        return;   // the window came back to the sheet that kept the focus
    stack_.focusEntered(offset);
    // A peek sheet of one-sheet view stays a glimpse: a click there pages.
    if (stack_.partial(offset) && (offset == 0 || sheetCount() > 1) &&
        !filler_->filling(sheet(offset)))
        loadWholeMemo(offset);
    showPageNumber(stack_.currentEntry());
    placeSheetButtons();
    sheet(offset)->setPaperColour(sheetFocused);
    if (settings_.imeAutoOn)
        openIme(sheet(offset));
}

void TfrmPirupoMemo::sheetFocusOut(int offset)
{
    if (offset == 0 || settings_.sheetCount != 1)
        saveSheet(offset);
    sheet(offset)->setPaperColour(sheetWhite);
    stack_.focusLeft();
}

void TfrmPirupoMemo::sheetWindowLeft(int offset)
{
    // The edit is kept safe while the user is elsewhere; the sheet stays the
    // focused, current one. Our own questions are part of a step that saves
    // as it needs.
    if (questionsOpen_ == 0 && (offset == 0 || settings_.sheetCount != 1))
        saveSheet(offset);
}

void TfrmPirupoMemo::setSheetColours(int offset, const QColor& memo, const QColor& shadow)
{
    sheet(offset)->setPaperColour(memo);
    shp_[static_cast<size_t>(slotIndex(offset))]->setBrushColour(shadow);
}
