// The five sheets: geometry, visibility, loading, saving and focus.
#include "app/Pmmain.h"

#include "store/memo_file.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QAbstractScrollArea>
#include <QWheelEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {
// Plain white paper, which a sheet gets back when it loses the focus.
const QColor sheetWhite(0xFF, 0xFF, 0xFF);
// Paper colour of the sheet that has the focus.
const QColor sheetFocused(0xFF, 0xFF, 0xC0);   // 0xC0FFFF as BGR
const QColor shadowGrey(0x55, 0x55, 0x55);
// Byte budget for sheets that only peek at a memo: loadMemoBeginning reads at most this much, and
// its truncated flag then keeps an editable sheet read-only.
constexpr qint64 peekSheetBytes = 64 * 1024;

QRect toRect(const SheetRect& r) { return {r.left, r.top, r.width, r.height}; }
} // namespace

// Puts every slot's memo, shadow and date label where ::layoutSheets says, and then moves the
// buttons, whose tops are worked out from the new layout_.
void TfrmPirupoMemo::layoutSheets()
{
    // Whatever the settings hold, 1 to 3 sheets are laid out: 0 gives 1, and 5 gives 3.
    const int n = std::clamp(settings_.sheetCount, 1, 3);
    layout_ = ::layoutSheets(height(), frameWidth(), n);
    // All slotCount slots get geometry, hidden ones too, so a slot is already in place when it is
    // shown later.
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
    // With no tops to go by, the buttons stay where they are; otherwise only their vertical
    // position changes.
    const auto tops = ::placeSheetButtons(layout_, currentSlot_, btnDelete_->height());
    if (!tops)
        return;
    btnDelete_->move(btnDelete_->x(), tops->erase);
    btnPrint_->move(btnPrint_->x(), tops->print);
    btnCamera_->move(btnCamera_->x(), tops->camera);
}

// Keep leaves a slot as it is; a memo and its shadow are always shown or hidden together, and the
// date label is decided on its own.
void TfrmPirupoMemo::updateSheetVisibility(int pageCount, int position)
{
    const SheetVisibility v =
        sheetVisibility(std::clamp(settings_.sheetCount, 1, 3), pageCount, position);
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
                      QString::number(pageCount_));
}

// The plan gives each slot nullopt (leave it alone), false (blank sheet, cleared) or true (load
// its file). loadingSheets_ makes sheetTextChanged ignore the changes that clear and setPlainText
// cause here.
void TfrmPirupoMemo::loadSheets(int pageCount, int position)
{
    const SheetLoadPlan plan =
        planSheetLoad(std::clamp(settings_.sheetCount, 1, 3), pageCount, position,
                      [&](int entry) { return memoList_.isBlank(entry, pageCount); });
    loadingSheets_ = true;
    QStringList unreadable;
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        const std::optional<bool> load = plan.load[s];
        if (!load)
            continue;
        SheetEdit* m = mem_[s];
        // Only the upper, centre and lower sheets are ever written to; the outer two only show a
        // memo.
        const bool editable = k >= -1 && k <= 1;
        if (!*load) {
            // A blank sheet is made writable so that a new memo can be typed into it.
            m->clear();
            if (editable)
                m->setReadOnly(false);
            continue;
        }
        const MemoEntry& entry = memoList_[position + k];
        QString text;
        // Sheets that only peek in never need a huge memo whole: its first
        // lines are all they show, and they are never edited.
        const bool lookOnly = !editable || settings_.sheetCount == 1;
        bool truncated = false;
        // The ternary binds looser than ||. The centre sheet always loads whole; with one sheet, k
        // = -1 is look-only and gets at most peekSheetBytes.
        const bool ok = k == 0 || !lookOnly
                            ? memofile::loadMemo(entry.path, text)
                            : memofile::loadMemoBeginning(entry.path, peekSheetBytes, text, truncated);
        if (!ok) {
            // Never let a sheet over an unreadable file be saved: that would replace it.
            m->clear();
            if (editable)
                m->setReadOnly(true);
            // Each unreadable path is reported once for as long as this window lives, so paging
            // back over it does not repeat the message.
            if (!reportedUnreadable_.contains(entry.path)) {
                reportedUnreadable_.insert(entry.path);
                unreadable << QDir::toNativeSeparators(entry.path);
            }
        } else {
            // An editable sheet that shows only the beginning of its file stays read-only, so
            // saving it cannot cut the file short; a whole load makes it writable again.
            m->setPlainText(text);
            if (editable)
                m->setReadOnly(truncated);
        }
        labDate_[s]->setText(formatDateLabel(entry));
    }
    // Text that was just loaded is not an edit, so no sheet counts as modified afterwards.
    modified_ = {};
    loadingSheets_ = false;
    // All the unreadable files of one load go into a single message, shown once loading is over.
    if (!unreadable.isEmpty())
        prompt(Prompt::LoadFailed,
               {QStringLiteral("メモファイルを読み込めませんでした。\r\n") +
                    unreadable.join(QStringLiteral("\r\n")),
                QStringLiteral("エラー"), Buttons::Ok, Icon::Warning});
}

// Returns false only when a write fails. Sheets outside -1..1, unmodified sheets and blank sheets
// return true without writing.
bool TfrmPirupoMemo::saveSheet(int offset)
{
    if (offset < -1 || offset > 1)
        return true;
    // Offset -1 maps to flag 0, and offset 1 to flag 2.
    const size_t flag = static_cast<size_t>(offset + 1);
    if (!modified_[flag])
        return true;
    const int k = position_ + offset;
    if (memoList_.isBlank(k, pageCount_)) {
        // Text on the blank sheet whose file could not be made yet: try again now.
        if (k == pageCount_ && newMemoFailed_ && !sheet(offset)->toPlainText().isEmpty())
            return startNewMemo(offset);
        modified_[flag] = false;
        return true;
    }
    MemoEntry& entry = memoList_[k];
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    // A path whose file no longer exists is created, not overwritten.
    const memofile::WriteResult result =
        QFileInfo::exists(entry.path)
            ? memofile::writeMemo(*deps_.fileOps, deps_.folders.dataFolder, entry.path, bytes)
            : memofile::createMemo(*deps_.fileOps, entry.path, bytes);
    if (!result.ok()) {
        reportUnsavedSheet(entry.path, describe(result.error));
        // modified_ stays set, so the next save of this sheet tries again; the text stays on the
        // sheet.
        return false;
    }
    modified_[flag] = false;
    // The write changed the file's times, so the label is read again.
    refreshDateLabel(offset, entry);
    return true;
}

void TfrmPirupoMemo::refreshDateLabel(int offset, MemoEntry& entry)
{
    // Times that cannot be read keep their previous values.
    LocalFileTime created = 0, updated = 0;
    // The times are read into locals first, so a failed read leaves the entry as it was.
    if (readMemoTimes(entry.path, created, updated)) {
        entry.created = created;
        entry.updated = updated;
    }
    labDate_[static_cast<size_t>(slotIndex(offset))]->setText(formatDateLabel(entry));
}

void TfrmPirupoMemo::reportUnsavedSheet(const QString& path, const QString& detail)
{
    // Focus moves while the message is up; that must not ask again.
    if (reportingSaveFailure_ || closing_)
        return;
    // The flag is up only while prompt runs, so any call made meanwhile returns at once.
    reportingSaveFailure_ = true;
    prompt(Prompt::SaveFailed,
           {QStringLiteral("メモを保存できませんでした。（%1）\r\n%2\r\n内容はシートに残っています。")
                .arg(detail, QDir::toNativeSeparators(path)),
            QStringLiteral("エラー"), Buttons::Ok, Icon::Warning});
    reportingSaveFailure_ = false;
}

void TfrmPirupoMemo::sheetTextChanged(int offset)
{
    if (loadingSheets_)
        return;
    if (offset == -1) {
        // The upper sheet only records the edit: it is never the blank sheet.
        modified_[0] = true;
        return;
    }
    // Every edit stops the file check, and restarting it makes the check wait a full interval
    // after the last keystroke.
    const bool wasActive = timFileCheck_->isActive();
    timFileCheck_->stop();
    modified_[static_cast<size_t>(offset + 1)] = true;
    // Once making the new memo's file has failed, typing no longer retries; saveSheet retries it
    // instead.
    if (!newMemoFailed_)
        startNewMemo(offset);
    if (wasActive || viewReady_)
        timFileCheck_->start();
}

void TfrmPirupoMemo::sheetFocusIn(int offset)
{
    currentSlot_ = offset;
    showPageNumber(position_ + offset);
    // The buttons follow the focused sheet, since their tops depend on currentSlot_.
    placeSheetButtons();
    sheet(offset)->setPaperColour(sheetFocused);
    focusedSlot_ = offset;
    if (settings_.imeAutoOn)
        openIme(sheet(offset));
}

void TfrmPirupoMemo::sheetFocusOut(int offset)
{
    // With a single sheet, only the centre one is saved; its neighbours are only peeks there.
    if (offset == 0 || settings_.sheetCount != 1)
        saveSheet(offset);
    sheet(offset)->setPaperColour(sheetWhite);
    // 99 lies outside the offsets -2..2 used here, so no sheet counts as focused.
    focusedSlot_ = 99;
}

void TfrmPirupoMemo::setSheetColours(int offset, const QColor& memo, const QColor& shadow)
{
    sheet(offset)->setPaperColour(memo);
    shp_[static_cast<size_t>(slotIndex(offset))]->setBrushColour(shadow);
}

// Only key, wheel, focus and left-release events in this window are looked at. The filter swallows
// only wheel events that the focused control does not lie under.
bool TfrmPirupoMemo::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel && type != QEvent::FocusIn &&
        type != QEvent::FocusOut && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QWidget::eventFilter(watched, event);

    // An event travelling up the parents is previewed once, at its first receiver.
    switch (type) {
    case QEvent::KeyPress: {
        QWidget* focused = QApplication::focusWidget();
        // With nothing focused, the window itself is the first receiver.
        if (w == (focused ? focused : this))
            FormKeyDown(static_cast<QKeyEvent*>(event));
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        // A child under the cursor means w is only a parent the event is passing through; a copy
        // sent from here comes back through this filter and is let through.
        if (forwardingWheel_ || w->childAt(w->mapFromGlobal(global)))
            break;
        // The control focused before the wheel then handles it itself, as the
        // platform would; whatever lies under the cursor does not.
        QWidget* focused = QApplication::focusWidget();
        handleWheel(wheel, w);
        const bool focusedIsUnder = focused && (focused == w || focused->isAncestorOf(w));
        if (focused == barPosi_ && !focusedIsUnder) {
            // One page per notch, whatever the desktop's lines-per-notch setting.
            const int notches = wheel->angleDelta().y() / 120;
            for (int i = 0; i < std::abs(notches); ++i)
                barPosi_->triggerAction(notches < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                    : QAbstractSlider::SliderSingleStepSub);
        } else if (focused && focused->window() == this && !focusedIsUnder) {
            QWidget* target = focused;
            if (auto* area = qobject_cast<QAbstractScrollArea*>(focused))
                target = area->viewport();
            QWheelEvent copy(target->mapFromGlobal(wheel->globalPosition()),
                             wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                             wheel->buttons(), wheel->modifiers(), wheel->phase(),
                             wheel->inverted());
            forwardingWheel_ = true;
            QApplication::sendEvent(target, &copy);
            forwardingWheel_ = false;
        }
        // Swallowed so that the control under the cursor does not scroll as well.
        if (!focusedIsUnder)
            return true;
        break;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched == barPosi_)
            sliderFocused_ = type == QEvent::FocusIn;
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Clicking the date label of either upper neighbour acts like clicking that sheet.
            if (watched == labDate_[static_cast<size_t>(slotIndex(-2))])
                neighbourClicked(-2);
            else if (watched == labDate_[static_cast<size_t>(slotIndex(-1))])
                neighbourClicked(-1);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
