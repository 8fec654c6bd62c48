#include "window/sheet_column.h"

#include "platform/file_times.h"
#include "platform/platform_services.h"
#include "store/memo_file.h"
#include "view/sheet_rules.h"
#include "view/sheet_widgets.h"
#include "window/pictures.h"

#include <QDir>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <utility>

using app::lowerSheetVariant;
using app::messageFor;
using filetimes::LocalFileTime;
using platform::Answer;
using platform::FileOps;
using platform::Prompt;
using platform::PromptText;
using platform::describe;
using store::MemoEntry;
using store::formatDateLabel;
using store::maxMemoFiles;
using view::HandOver;
using view::ShadowShape;
using view::DocumentLayouter;
using view::SheetEdit;
using view::SheetFiller;
using view::SheetLoadPlan;
using view::SheetRect;
using view::SheetStack;
using view::SheetVisibility;
using view::SlotGeometry;
using view::Visibility;
using view::memoLeft;
using view::planHandOver;
using view::planSheetLoad;
using view::sheetButtonHeight;
using view::sheetButtonWidth;
using view::sheetVisibility;
using view::slotCount;
using view::slotIndex;

namespace window {

Q_LOGGING_CATEGORY(sheetsLog, "pirupomemo.sheets", QtWarningMsg)

using interaction::Action;
using interaction::Step;
using interaction::Verdict;

namespace {
const char* const slotNames[slotCount] = {"M2", "M1", "0", "P1", "P2"};
const QColor sheetWhite(0xFF, 0xFF, 0xFF);
const QColor sheetFocused(0xFF, 0xFF, 0xC0);   // 0xC0FFFF as BGR
// Time for an input method to make a newly focused window's input context
// (about a tenth of a second seen with fcitx5 over the session bus).
constexpr int inputContextSettleMs = 400;

QRect toRect(const SheetRect& r) { return {r.left, r.top, r.width, r.height}; }

// The animation's frame pause: paint, then wait without letting input through.
void animationPause(QWidget* window)
{
    window->repaint();
    QThread::msleep(10);
}
} // namespace

SheetColumn::SheetColumn(WindowState& state, Questions& questions, QWidget* window)
    : QObject(window), state_(state), questions_(questions), window_(window)
{
    setObjectName(QStringLiteral("sheetColumn"));
    build(window);
}

SheetColumn::~SheetColumn()
{
    // The reads use the file layer, which outlives no window.
    if (reading_.result.valid())
        reading_.result.wait();
    for (std::future<WholeMemo>& read : abandoned_)
        read.wait();
    // The documents and their layouter go with the column; the sheets may outlive it.
    for (SheetEdit* m : mem_) {
        m->setLayouter(nullptr);
        m->setDocument(nullptr);
    }
}

void SheetColumn::build(QWidget* window)
{
    layouter_ = std::make_unique<DocumentLayouter>();
    // Shadows first, so every sheet paints over its own shadow.
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        auto* shape = new ShadowShape(window);
        shape->setObjectName(QStringLiteral("shpMemo") + QLatin1String(slotNames[s]));
        shape->setAccessibleName(QStringLiteral("シートの影"));
        shp_[s] = shape;
        if (k != 0)
            connect(shape, &ShadowShape::pressed, this, [this, k] { Q_EMIT neighbourClicked(k); });
    }
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        const bool editable = k >= -1 && k <= 1;
        auto* edit = new SheetEdit(k, editable, window);
        // The sheets hand their laid-out documents round as the pages move,
        // so the column owns them rather than each editor.
        auto* document = new QTextDocument(this);
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        edit->setLayouter(layouter_.get());
        edit->setDocument(document);
        edit->setObjectName(QStringLiteral("memMemo") + QLatin1String(slotNames[s]));
        edit->move(memoLeft, 0);
        edit->setPaperColour(sheetWhite);   // black on white paper in any theme
        mem_[s] = edit;
        if (k != 0)
            connect(edit, &SheetEdit::clicked, this, [this](int o) { Q_EMIT neighbourClicked(o); });
        if (editable) {
            connect(edit, &QPlainTextEdit::textChanged, this, [this, k] { textChanged(k); });
            connect(edit, &SheetEdit::focusEntered, this, [this](int o) { focusIn(o); });
            connect(edit, &SheetEdit::focusLeft, this, [this](int o) { focusOut(o); });
            connect(edit, &SheetEdit::windowLeft, this, [this](int o) { windowLeft(o); });
            connect(edit, &SheetEdit::editRefused, this, [this](int o) { editRefused(o); });
        }
    }
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        auto* label = new QLabel(window);
        if (k < 0)
            label->setCursor(Qt::ArrowCursor);
        label->setObjectName(QStringLiteral("labDate") + QLatin1String(slotNames[s]));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TranslucentBackground);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(lp);
        label->setAccessibleName(QStringLiteral("日付"));
        labDate_[s] = label;
    }
    btnCamera_ = makeToolButton(window, "btnCamera", "camera");
    btnPrint_ = makeToolButton(window, "btnPrint", "print");
    btnDelete_ = makeToolButton(window, "btnDelete", "delete");
    for (QToolButton* b : {btnCamera_, btnPrint_, btnDelete_}) {
        b->resize(sheetButtonWidth, sheetButtonHeight);
        b->setIconSize(QSize(16, 16));
    }
    connect(btnDelete_, &QToolButton::clicked, this, &SheetColumn::deleteClicked);
    connect(btnPrint_, &QToolButton::clicked, this, &SheetColumn::printClicked);
    connect(btnCamera_, &QToolButton::clicked, this, &SheetColumn::cameraClicked);

    filler_ = new SheetFiller(this);
    connect(filler_, &SheetFiller::filled, this, [this](int offset) { filled(offset); });
}

void SheetColumn::showDate(int offset, const QString& text)
{
    dateLabel(offset)->setText(text);
    // Screen readers read the date itself; an empty line still says what it is.
    dateLabel(offset)->setAccessibleName(text.isEmpty() ? QStringLiteral("日付") : text);
}

void SheetColumn::setFonts(const QFont& sheetFont, const QFont& labelFont)
{
    for (SheetEdit* m : mem_)
        m->setFont(sheetFont);
    layouter_->setFont(sheetFont);
    for (QLabel* l : labDate_)
        l->setFont(labelFont);
}

void SheetColumn::setFontSize(int points)
{
    for (SheetEdit* m : mem_) {
        QFont f = m->font();
        f.setPointSize(points);
        m->setFont(f);
        layouter_->setFont(f);
    }
}

void SheetColumn::setAccessibleNames()
{
    btnCamera_->setToolTip(QStringLiteral("zavev"));
    btnPrint_->setToolTip(QStringLiteral("印刷"));
    btnDelete_->setToolTip(QStringLiteral("削除"));
    // Screen readers name the controls that show only an icon or a sheet.
    static const char* const sheetNames[slotCount] = {"前々のメモ", "前のメモ", "メモ", "次のメモ",
                                                      "次々のメモ"};
    for (size_t s = 0; s < mem_.size(); ++s)
        mem_[s]->setAccessibleName(QString::fromUtf8(sheetNames[s]));
    btnCamera_->setAccessibleName(QStringLiteral("zavev"));
    btnPrint_->setAccessibleName(QStringLiteral("印刷"));
    btnDelete_->setAccessibleName(QStringLiteral("削除"));
}

void SheetColumn::layout(int clientHeight, int frameWidth)
{
    for (QToolButton* b : {btnCamera_, btnPrint_, btnDelete_})
        b->move(frameWidth - 80, b->y());
    layout_ = view::layoutSheets(clientHeight, frameWidth, state_.sheetCount());
    for (int s = 0; s < slotCount; ++s) {
        const SlotGeometry& g = layout_.slots[static_cast<size_t>(s)];
        mem_[static_cast<size_t>(s)]->setGeometry(toRect(g.memo));
        shp_[static_cast<size_t>(s)]->setGeometry(toRect(g.shadow));
        labDate_[static_cast<size_t>(s)]->setGeometry(toRect(g.dateLabel));
    }
    placeSheetButtons();
}

void SheetColumn::placeSheetButtons()
{
    const auto tops =
        view::placeSheetButtons(layout_, state_.stack.currentSlot(), btnDelete_->height());
    if (!tops)
        return;
    btnDelete_->move(btnDelete_->x(), tops->erase);
    btnPrint_->move(btnPrint_->x(), tops->print);
    btnCamera_->move(btnCamera_->x(), tops->camera);
}

void SheetColumn::updateVisibility()
{
    const SheetVisibility v =
        sheetVisibility(state_.sheetCount(), state_.stack.pageCount(), state_.stack.position());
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
    refreshPaper();
}

void SheetColumn::refreshPaper()
{
    // Focus changes while the window is in the background (a question in
    // front) deliver no focus events: the paper follows where the focus is.
    const QWidget* focused = window_->focusWidget();
    for (int k = -1; k <= 1; ++k) {
        const bool yellow = focused == sheet(k) && sheet(k)->isVisible();
        sheet(k)->setPaperColour(yellow ? sheetFocused : sheetWhite);
    }
}

void SheetColumn::load()
{
    load(state_.stack.pageCount(), state_.stack.position());
}

void SheetColumn::load(int pageCount, int position)
{
    SheetStack& stack = state_.stack;
    const SheetLoadPlan plan =
        planSheetLoad(state_.sheetCount(), pageCount, position,
                      [&](int entry) { return stack.memos().isBlank(entry, pageCount); });
    FileOps& ops = *state_.deps.fileOps;
    // Every sheet gets its text anew.
    filler_->cancel();
    cancelWholeMemoRead();
    for (SheetEdit* m : mem_)
        m->dropHeldInput();
    // Text kept elsewhere is no longer on any sheet: its copies stay.
    rescuedCopies_.forgetAll();
    QStringList unreadable, atRisk;
    QString tooLarge;
    std::optional<int> headFirst;
    {
        // Text changes while the sheets fill are not edits.
        const interaction::InteractionState::Scope loading(state_.interaction, Step::Loading);
        // What each sheet is to show; the text goes on once the documents are handed round.
        std::array<std::optional<QString>, slotCount> texts;
        struct Guard {
            QString path;
            bool truncated = false;
            bool unchanged = true;
            bool report = false;
        };
        std::array<std::optional<Guard>, slotCount> guards;
        for (int k = -2; k <= 2; ++k) {
            const size_t s = static_cast<size_t>(slotIndex(k));
            const std::optional<bool> wanted = plan.load[s];
            if (!wanted || !*wanted)
                continue;
            const bool editable = k >= -1 && k <= 1;
            const MemoEntry& entry = stack.memos()[position + k];
            // Sheets that only peek in never need a huge memo whole: its first
            // lines are all they show, and they are never edited. A full sheet
            // takes a huge memo whole when the user goes to it.
            const bool lookOnly = sheetrules::lookOnly(k, state_.sheetCount());
            const sheetrules::LoadChoice choice = sheetrules::chooseLoad(
                lookOnly, stack.focusedSlot() == k, ops.fileSize(entry.path));
            if (choice.tooLarge)
                tooLarge = entry.path;
            QString text;
            bool truncated = false;
            bool unchanged = true;
            // Only a sheet that can be edited needs to know whether saving keeps its bytes.
            bool* keeps = editable ? &unchanged : nullptr;
            if (choice.headFirst)
                headFirst = k;
            const bool ok = choice.whole && !choice.headFirst
                                ? memofile::loadMemo(ops, entry.path, text, keeps)
                                : memofile::loadMemoBeginning(ops, entry.path,
                                                              sheetrules::peekSheetBytes, text,
                                                              truncated, keeps);
            if (editable) {
                stack.setPartial(k, ok && truncated);
                stack.setGuarded(k, false);
            }
            if (ok) {
                texts[s] = std::move(text);
                if (editable)
                    guards[s] = Guard{entry.path, truncated, unchanged, !lookOnly};
            } else if (state_.said.first(Prompt::LoadFailed, entry.path)) {
                unreadable << QDir::toNativeSeparators(entry.path);
            }
            showDate(k, formatDateLabel(entry));
        }
        std::array<bool, slotCount> leftAsIs{};
        for (size_t s = 0; s < slotCount; ++s)
            leftAsIs[s] = !plan.load[s].has_value();
        handOverDocuments(texts, leftAsIs);
        for (int k = -2; k <= 2; ++k) {
            const size_t s = static_cast<size_t>(slotIndex(k));
            const std::optional<bool> wanted = plan.load[s];
            if (!wanted)
                continue;
            SheetEdit* m = mem_[s];
            const bool editable = k >= -1 && k <= 1;
            if (!*wanted) {
                m->clear();
                if (editable) {
                    m->setReadOnly(false);
                    stack.setPartial(k, false);
                    stack.setGuarded(k, false);
                }
            } else if (!texts[s]) {
                // Never let a sheet over an unreadable file be saved: that would replace it.
                m->clear();
                if (editable)
                    m->setReadOnly(true);
            } else if (guards[s]) {
                const Guard& g = *guards[s];
                guardSheet(k, g.path, g.truncated, g.unchanged, g.report, atRisk);
            }
        }
        stack.clearModified();
    }
    if (!unreadable.isEmpty())
        questions_.ask(Prompt::LoadFailed, {unreadable.join(QStringLiteral("\r\n"))});
    if (!atRisk.isEmpty())
        questions_.ask(Prompt::MemoBytesAtRisk, {atRisk.join(QStringLiteral("\r\n"))});
    if (!tooLarge.isEmpty())
        sayTooLarge(tooLarge);
    if (headFirst && stack.partial(*headFirst))
        loadWholeMemo(*headFirst);
}

void SheetColumn::handOverDocuments(const std::array<std::optional<QString>, slotCount>& texts,
                                    const std::array<bool, slotCount>& leftAsIs)
{
    std::array<QTextDocument*, slotCount> documents{};
    std::array<int, slotCount> widths{};
    std::array<bool, slotCount> shows{};
    for (size_t s = 0; s < slotCount; ++s) {
        documents[s] = mem_[s]->document();
        widths[s] = mem_[s]->viewport()->width();
        shows[s] = texts[s].has_value();
    }
    // Comparing the text is far cheaper than laying it out again.
    const auto holds = [&](int from, int to) {
        const QTextDocument* d = documents[static_cast<size_t>(from)];
        const QString& text = *texts[static_cast<size_t>(to)];
        return d->characterCount() - 1 == text.size() && d->toPlainText() == text;
    };
    const HandOver handOver = planHandOver(shows, holds);
    // A new text goes into its document on the sheet that laid that document
    // out: laying a document out anew for another sheet costs more than its text.
    for (size_t s = 0; s < slotCount; ++s) {
        const size_t from = static_cast<size_t>(handOver.from[s]);
        if (!handOver.reused[s] && !leftAsIs[s])
            mem_[from]->setPlainText(shows[s] ? *texts[s] : QString());
    }
    for (size_t s = 0; s < slotCount; ++s) {
        const size_t from = static_cast<size_t>(handOver.from[s]);
        if (leftAsIs[s])
            mem_[s]->adoptDocument(documents[from]);
        else
            mem_[s]->takeDocument(documents[from], widths[from]);
    }
}

bool SheetColumn::saveSheet(int offset)
{
    SheetStack& stack = state_.stack;
    for (;;) {
        sheetrules::SaveFacts facts;
        facts.modified = stack.modified(offset);
        const bool reading = readingInto(offset);
        facts.modified = facts.modified || (reading && sheet(offset)->hasHeldInput());
        facts.filling = filler_->filling(sheet(offset)) || reading;
        facts.partial = stack.partial(offset);
        facts.documentModified = sheet(offset)->document()->isModified();
        facts.blank = stack.isBlankAt(offset);
        const auto fileChanged = [&] {
            return changewatch::examineEditedFile(stack.memos()[stack.entryAt(offset)],
                                                  state_.watch.creationIndex(),
                                                  *state_.deps.fileOps) !=
                   changewatch::EditedFile::Unchanged;
        };
        switch (sheetrules::saveStep(facts, fileChanged)) {
        case sheetrules::SaveStep::FinishFilling:
            finishFilling();
            continue;
        case sheetrules::SaveStep::Nothing:
            return true;
        case sheetrules::SaveStep::Unmodify:
            stack.setModified(offset, false);
            return true;
        case sheetrules::SaveStep::BlankSheet:
            return saveBlankSheet(offset);
        case sheetrules::SaveStep::OutsideChange:
            return outsideChange ? outsideChange(offset) : false;
        case sheetrules::SaveStep::Write:
            return writeSheet(offset);
        }
    }
}

bool SheetColumn::saveAll()
{
    bool saved = true;
    for (int offset : {-1, 0, 1})
        saved = saveSheet(offset) && saved;
    return saved;
}

void SheetColumn::finishFilling()
{
    if (reading_.result.valid())
        wholeMemoRead(reading_.ticket);
    filler_->finish();
}

bool SheetColumn::saveBlankSheet(int offset)
{
    // Text on the blank sheet whose file could not be made yet: try again now.
    if (state_.stack.isNewMemoSheet(offset) && newMemoFailed_ &&
        !sheet(offset)->toPlainText().isEmpty())
        return startNewMemo(offset);
    state_.stack.setModified(offset, false);
    return true;
}

bool SheetColumn::writeSheet(int offset)
{
    SheetStack& stack = state_.stack;
    if (!stack.modified(offset))
        return true;
    if (stack.isBlankAt(offset))
        return saveBlankSheet(offset);
    const interaction::InteractionState::Scope saving(state_.interaction, Step::Save);
    MemoEntry& entry = stack.memos()[stack.entryAt(offset)];
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    FileOps& ops = *state_.deps.fileOps;
    const memofile::WriteResult result =
        ops.exists(entry.path)
            ? memofile::writeMemo(ops, state_.deps.folders.dataFolder, entry.path, bytes)
            : memofile::createMemo(ops, entry.path, bytes);
    if (!result.ok()) {
        // The message names what could not be written: the memo, or the
        // folder of its save journal.
        return keepElsewhere(offset, entry.path, result.where.isEmpty() ? entry.path : result.where,
                             describe(result.error));
    }
    rescuedCopies_.release(ops, entry.path);
    state_.watch.written(entry.path);
    stack.setModified(offset, false);
    sheet(offset)->document()->setModified(false);
    refreshDateLabel(offset, entry);
    return true;
}

bool SheetColumn::keepElsewhere(int offset, const QString& memoPath, const QString& where,
                                const QString& detail)
{
    // The sheet stays modified: the next save point tries its file again.
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    const rescued::Ledger::Kept kept =
        rescuedCopies_.keep(*state_.deps.fileOps, state_.deps.folders.dataFolder, memoPath, bytes,
                            state_.deps.clock->nowLocal());
    const QString place = QDir::toNativeSeparators(where);
    if (!kept.result.ok()) {
        reportUnsaved(Prompt::SaveFailed, {detail, place});
        return false;
    }
    if (kept.first) {
        qCWarning(sheetsLog, "a memo that could not be saved was kept in %s", qPrintable(kept.path));
        reportUnsaved(Prompt::SaveKeptElsewhere, {detail, place, QDir::toNativeSeparators(kept.path)});
    }
    return true;
}

void SheetColumn::reportUnsaved(Prompt id, const QStringList& args)
{
    // At the session's end nobody is there to read it.
    if (!state_.shuttingDown())
        questions_.ask(id, args);
}

bool SheetColumn::startNewMemo(int offset)
{
    SheetStack& stack = state_.stack;
    if ((offset != 0 && offset != 1) || !stack.isNewMemoSheet(offset))
        return true;
    if (stack.pageCount() > maxMemoFiles) {
        const PromptText refusal = messageFor(Prompt::MaxFiles);
        questions_.askText(Prompt::MaxFiles, offset == 0 ? refusal : lowerSheetVariant(refusal));
        {
            const interaction::InteractionState::Scope loading(state_.interaction, Step::Loading);
            sheet(offset)->clear();
        }
        stack.setModified(offset, false);
        return true;
    }
    const interaction::InteractionState::Scope saving(state_.interaction, Step::Save);
    FileOps& ops = *state_.deps.fileOps;
    const QByteArray bytes = memofile::encodeMemo(sheet(offset)->toPlainText());
    QString createdPath;
    const memofile::WriteResult result = memofile::createNewMemo(
        ops, state_.settings.memoFolder, state_.deps.clock->nowLocal(), bytes, createdPath);
    if (!result.ok()) {
        // The sheet stays the blank sheet, modified; the next save point tries
        // again rather than every key asking anew.
        newMemoFailed_ = true;
        return keepElsewhere(offset, QString(), state_.settings.memoFolder, describe(result.error));
    }
    newMemoFailed_ = false;
    rescuedCopies_.release(ops, QString());
    state_.watch.folderCheck().ownFileAdded();
    MemoEntry& entry = stack.appendMemo(createdPath);
    // The new file already holds the sheet's text of this moment.
    filetimes::alignUpdatedToCreated(entry.path);
    refreshDateLabel(offset, entry);
    stack.setModified(offset, false);
    sheet(offset)->document()->setModified(false);
    updateVisibility();
    Q_EMIT memoAppended();
    return true;
}

void SheetColumn::loadWholeMemo(int offset)
{
    const QString path = state_.stack.memos()[state_.stack.entryAt(offset)].path;
    FileOps* ops = state_.deps.fileOps;
    if (ops->fileSize(path) > sheetrules::editableMemoBytes) {
        sayTooLarge(path);
        return;   // it stays read-only, with its head
    }
    cancelWholeMemoRead();
    const quint64 ticket = reading_.ticket + 1;
    reading_.ticket = ticket;
    reading_.offset = offset;
    reading_.path = path;
    sheet(offset)->holdInput();
    // Reading, decoding and checking megabytes would hold the window for a
    // tenth of a second and more.
    reading_.result = std::async(std::launch::async, [this, ops, path, ticket] {
        WholeMemo memo;
        memo.ok = memofile::loadMemo(*ops, path, memo.text, &memo.unchanged);
        QMetaObject::invokeMethod(
            this, [this, ticket] { wholeMemoRead(ticket); }, Qt::QueuedConnection);
        return memo;
    });
}

void SheetColumn::cancelWholeMemoRead()
{
    if (!reading_.result.valid())
        return;
    ++reading_.ticket;   // what it brings is no longer wanted
    std::erase_if(abandoned_, [](const std::future<WholeMemo>& read) {
        return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    abandoned_.push_back(std::move(reading_.result));
}

void SheetColumn::wholeMemoRead(quint64 ticket)
{
    if (ticket != reading_.ticket || !reading_.result.valid())
        return;
    // The reader says it is done just before it hands its text over, and may
    // be held between the two: waiting here is the only way to be sure of it.
    const WholeMemo memo = reading_.result.get();
    const int offset = reading_.offset;
    SheetEdit* m = sheet(offset);
    if (!memo.ok) {
        m->dropHeldInput();   // it stays read-only, with its head
        return;
    }
    QStringList atRisk;
    {
        const interaction::InteractionState::Scope loading(state_.interaction, Step::Loading);
        filler_->start(m, memo.text);
        guardSheet(offset, reading_.path, false, memo.unchanged, true, atRisk);
    }
    // Keys typed while the message is up wait behind the others.
    if (!atRisk.isEmpty())
        questions_.ask(Prompt::MemoBytesAtRisk, atRisk);
    // What was typed meanwhile goes in where it was typed.
    if (m->holdingInput())
        m->releaseInput();
}

void SheetColumn::filled(int offset)
{
    state_.stack.setPartial(offset, false);
    // The slices were not edits; what the user typed meanwhile is.
    if (!state_.stack.modified(offset))
        sheet(offset)->document()->setModified(false);
    else
        Q_EMIT edited();
}

void SheetColumn::sayTooLarge(const QString& path)
{
    if (state_.said.first(Prompt::MemoTooLarge, path))
        questions_.ask(Prompt::MemoTooLarge, {QString::number(state_.deps.fileOps->fileSize(path) /
                                                              (1024 * 1024)),
                                              QDir::toNativeSeparators(path)});
}

void SheetColumn::guardSheet(int offset, const QString& path, bool truncated, bool unchanged,
                             bool report, QStringList& atRisk)
{
    state_.stack.setGuarded(offset, !unchanged);
    sheet(offset)->setReadOnly(truncated || !unchanged);
    if (!unchanged && report && state_.said.first(Prompt::MemoBytesAtRisk, path))
        atRisk << QDir::toNativeSeparators(path);
}

void SheetColumn::editRefused(int offset)
{
    SheetStack& stack = state_.stack;
    if (!stack.guarded(offset) || stack.partial(offset))
        return;
    const QString path = stack.memos()[stack.entryAt(offset)].path;
    if (questions_.ask(Prompt::ConvertMemo, {QDir::toNativeSeparators(path)}) != Answer::Yes)
        return;
    stack.setGuarded(offset, false);
    sheet(offset)->setReadOnly(false);
    sheet(offset)->setFocus();
}

void SheetColumn::refreshDateLabel(int offset, MemoEntry& entry)
{
    // Times that cannot be read keep their previous values.
    LocalFileTime created = 0, updated = 0;
    if (state_.deps.fileOps->readTimes(entry.path, created, updated)) {
        entry.birth = created;
        entry.created = state_.watch.creationIndex().settle(entry.path, created);
        entry.updated = updated;
        state_.saveCreationIndex();
    }
    showDate(offset, formatDateLabel(entry));
}

void SheetColumn::textChanged(int offset)
{
    if (state_.running(Step::Loading))
        return;
    state_.stack.setModified(offset, true);
    Q_EMIT edited();
    // The upper sheet is never the blank sheet: it only records the edit.
    if (offset == -1 || !state_.stack.isNewMemoSheet(offset) || newMemoFailed_)
        return;
    // A composition shows text it has not committed, and a cancelled one or an
    // input-method event that commits nothing changes no text: a memo starts
    // with the first character actually on the sheet.
    if (sheet(offset)->document()->isEmpty())
        return;
    startNewMemo(offset);
}

void SheetColumn::focusIn(int offset)
{
    SheetStack& stack = state_.stack;
    if (stack.focusedSlot() == offset)
        return;   // the window came back to the sheet that kept the focus
    stack.focusEntered(offset);
    // A peek sheet of one-sheet view stays a glimpse: a click there pages.
    if (stack.partial(offset) && (offset == 0 || state_.sheetCount() > 1) &&
        !filler_->filling(sheet(offset)) &&
        !readingInto(offset))
        loadWholeMemo(offset);
    Q_EMIT currentMoved();
    sheet(offset)->setPaperColour(sheetFocused);
    // The platform switches the focused field, which is this sheet by now.
    const bool firstFocus = std::exchange(firstFocus_, false);
    if (!state_.settings.imeAutoOn || !sheet(offset)->hasFocus())
        return;
    state_.deps.platform->openInputMethod();
    // The session's first focus comes as the window is first activated, and an
    // input method makes the field's input context a round trip after that: a
    // request sent now finds no field yet, so it is sent again a moment later.
    if (firstFocus)
        QTimer::singleShot(inputContextSettleMs, this, [this, offset] {
            if (sheet(offset)->hasFocus() && state_.settings.imeAutoOn)
                state_.deps.platform->openInputMethod();
        });
}

void SheetColumn::focusOut(int offset)
{
    if (sheetrules::savesOnLeave(offset, state_.settings.sheetCount) &&
        state_.interaction.decide(Action::SavePoint).verdict == Verdict::RunNow)
        saveSheet(offset);
    sheet(offset)->setPaperColour(sheetWhite);
    state_.stack.focusLeft();
}

void SheetColumn::windowLeft(int offset)
{
    // The edit is kept safe while the user is elsewhere; the sheet stays the
    // focused, current one. Our own questions are part of a step that saves
    // as it needs.
    if (sheetrules::savesOnLeave(offset, state_.settings.sheetCount) &&
        state_.interaction.decide(Action::SavePoint).verdict == Verdict::RunNow)
        saveSheet(offset);
}

void SheetColumn::setColours(int offset, const QColor& memo, const QColor& shadowColour)
{
    sheet(offset)->setPaperColour(memo);
    shadow(offset)->setBrushColour(shadowColour);
}

void SheetColumn::playDeleteSlide(int current)
{
    struct Saved {
        QWidget* w;
        QPoint p;
    };
    std::vector<Saved> saved;
    for (int k = -2; k <= 2; ++k) {
        for (QWidget* w : std::initializer_list<QWidget*>{sheet(k), shadow(k), dateLabel(k)})
            saved.push_back({w, w->pos()});
    }
    const sheetrules::DeleteSlide slide =
        sheetrules::deleteSlide(sheet(0)->width(), sheet(0)->height());
    for (int i = 0; i < slide.leftFrames; ++i) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{sheet(current), shadow(current), dateLabel(current)})
            w->move(w->x() - slide.leftStep, w->y());
        animationPause(window_);
    }
    for (int i = 0; i < slide.upFrames; ++i) {
        for (int k = current + 1; k <= 2; ++k) {
            for (QWidget* w : std::initializer_list<QWidget*>{sheet(k), shadow(k)})
                w->move(w->x(), w->y() - slide.upStep);
        }
        animationPause(window_);
    }
    for (const Saved& s : saved)
        s.w->move(s.p);
}

SheetColumn::Places SheetColumn::places() const
{
    Places all;
    for (int k = -1; k <= 1; ++k) {
        const QPlainTextEdit* m = sheet(k);
        Places::Place& p = all.sheets[static_cast<size_t>(k + 1)];
        if (state_.stack.isBlankAt(k))
            continue;
        p.path = state_.stack.memos()[state_.stack.entryAt(k)].path;
        p.text = m->toPlainText();
        const QTextCursor c = m->textCursor();
        p.anchor = c.anchor();
        p.cursor = c.position();
        p.scroll = m->verticalScrollBar()->value();
    }
    return all;
}

void SheetColumn::restore(const Places& all)
{
    const SheetStack& stack = state_.stack;
    for (const Places::Place& p : all.sheets) {
        for (int k = -1; k <= 1 && !p.path.isEmpty(); ++k) {
            QPlainTextEdit* m = sheet(k);
            if (stack.isBlankAt(k) || stack.memos()[stack.entryAt(k)].path != p.path ||
                m->toPlainText() != p.text)
                continue;
            QTextCursor c(m->document());
            const int end = static_cast<int>(p.text.size());
            c.setPosition(std::min(p.anchor, end));
            c.setPosition(std::min(p.cursor, end), QTextCursor::KeepAnchor);
            m->setTextCursor(c);
            m->verticalScrollBar()->setValue(p.scroll);
        }
    }
}

} // namespace window
