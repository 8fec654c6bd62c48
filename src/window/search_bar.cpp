/*
 * Ties the search box and its two buttons to searches across all memos. SearchBox reports focus
 * changes and Escape; SearchBar widens or narrows the box through place() and returns the focus to
 * the current sheet. Clicks and Return go through request(), which lets the interaction state run
 * the search now, put it off or drop it. search() saves and completes the current sheet and passes
 * its text, selection and the memo list to searchMemos. It pages to a hit on another page, then
 * selects the hit's characters.
 */
#include "window/search_bar.h"

#include "search/search_command.h"
#include "view/sheet_widgets.h"
#include "window/pager.h"
#include "window/pictures.h"
#include "window/sheet_column.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSlider>
#include <QTextCursor>
#include <QToolButton>

using platform::Prompt;
using view::SheetEdit;
using view::SheetStack;

namespace window {

using interaction::Action;
using interaction::Step;
using interaction::Verdict;

namespace {
// The box's width at rest, and while the user types into it.
constexpr int searchBoxWidth = 49;
constexpr int searchBoxWideWidth = 300;
} // namespace

void SearchBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Switching windows or opening a popup sends no signal, so the box keeps its width while the
    // window merely loses and regains activation.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusEntered();
}

void SearchBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT focusLeft();
}

void SearchBox::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape is taken. It is accepted so that it goes no further, and Escape with a
    // modifier reaches QLineEdit as usual.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT escapePressed();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

SearchBar::SearchBar(WindowState& state, Questions& questions, SheetColumn& column, Pager& pager,
                     QWidget* window)
    : QObject(window), state_(state), questions_(questions), column_(column), pager_(pager)
{
    setObjectName(QStringLiteral("searchBar"));
    edtSearch_ = new SearchBox(window);
    edtSearch_->setObjectName(QStringLiteral("edtSearch"));
    edtSearch_->setFocusPolicy(Qt::ClickFocus);   // reached by Ctrl+F, not by the focus keys
    btnSchPrev_ = makeToolButton(window, "btnSchPrev", "search_prev");
    btnSchNext_ = makeToolButton(window, "btnSchNext", "search_next");
    // Next and Return search forwards (+1); previous searches backwards (-1).
    connect(btnSchNext_, &QToolButton::clicked, this, [this] { request(+1); });
    connect(btnSchPrev_, &QToolButton::clicked, this, [this] { request(-1); });
    connect(edtSearch_, &QLineEdit::returnPressed, this, [this] { request(+1); });
    // Gaining or losing the focus re-runs place() with the last width, which widens or narrows the
    // box.
    connect(edtSearch_, &SearchBox::focusEntered, this, [this] { place(frameWidth_); });
    connect(edtSearch_, &SearchBox::focusLeft, this, [this] { place(frameWidth_); });
    // Sending the focus to the current sheet takes it from the box, which also narrows it.
    connect(edtSearch_, &SearchBox::escapePressed, this, [this] {
        column_.sheet(state_.stack.currentSlot())->setFocus(Qt::OtherFocusReason);
    });
}

void SearchBar::setCaptions(const QFont& font)
{
    for (QWidget* w : std::initializer_list<QWidget*>{btnSchPrev_, btnSchNext_, edtSearch_})
        w->setFont(font);
    btnSchPrev_->setToolTip(QStringLiteral("前検索(Shift+F3)"));
    btnSchNext_->setToolTip(QStringLiteral("次検索(F3)"));
    edtSearch_->setToolTip(QStringLiteral("検索(Ctrl+F)"));
    edtSearch_->setPlaceholderText(QStringLiteral("検索"));
    btnSchPrev_->setAccessibleName(QStringLiteral("前検索"));
    btnSchNext_->setAccessibleName(QStringLiteral("次検索"));
    edtSearch_->setAccessibleName(QStringLiteral("検索"));
}

void SearchBar::place(int frameWidth)
{
    frameWidth_ = frameWidth;
    // With frameWidth 400, prev spans 321 to 342 and next 344 to 365. The narrow box spans 270 to
    // 319, and the wide one 90 to 390, over both buttons.
    btnSchPrev_->setGeometry(frameWidth - 79, 10, 21, 21);
    btnSchNext_->setGeometry(frameWidth - 56, 10, 21, 21);
    if (edtSearch_->hasFocus()) {
        edtSearch_->setGeometry(frameWidth - 10 - searchBoxWideWidth, 10, searchBoxWideWidth, 21);
        edtSearch_->raise();   // over the search buttons while it is wide
    } else {
        edtSearch_->setGeometry(frameWidth - 81 - searchBoxWidth, 10, searchBoxWidth, 21);
        // At rest the box stays below the buttons, so they remain clickable wherever it overlaps
        // them.
        edtSearch_->stackUnder(btnSchPrev_);
    }
}

void SearchBar::request(int direction)
{
    // Verdicts other than RunNow and RunAfter drop the command. A deferred one keeps its direction
    // for when it is run.
    const interaction::Decision d = state_.interaction.decide(Action::SearchKey);
    if (d.verdict == Verdict::RunNow)
        search(direction);
    else if (d.verdict == Verdict::RunAfter)
        state_.interaction.defer(Action::SearchKey, direction);
}

void SearchBar::search(int direction)
{
    SheetStack& stack = state_.stack;
    const int slot = stack.currentSlot();
    // Saved first so that the memo on disk matches the sheet the search reads from.
    column_.saveSheet(slot);
    SheetEdit* current = column_.sheet(slot);
    column_.finishFilling();   // the search starts from the whole memo
    const QTextCursor cursor = current->textCursor();

    search::SearchRequest request;
    request.direction = direction;
    request.searchText = edtSearch_->text();
    request.sheetText = current->toPlainText();
    request.selectionStart = cursor.selectionStart();
    // The selection as a start and length. Past a hit it lets the next search go on beyond it in
    // `direction`.
    request.selectionLength = cursor.selectionEnd() - cursor.selectionStart();
    request.entry = stack.currentEntry();
    request.sheetCount = state_.sheetCount();
    request.position = stack.position();
    request.pageCount = stack.pageCount();
    search::SearchOutcome found;
    {
        // Step::Search is in force only while searchMemos runs; the scope ends at the closing
        // brace, before any question or page change.
        const interaction::InteractionState::Scope searching(state_.interaction, Step::Search);
        found = search::searchMemos(request, stack.memos(), search::fileReader());
    }
    if (!found.unreadable.isEmpty()) {
        QStringList paths;
        for (const QString& p : found.unreadable)
            paths << QDir::toNativeSeparators(p);
        // Every unreadable path in one LoadFailed question, one path per line in native form.
        questions_.ask(Prompt::LoadFailed, {paths.join(QStringLiteral("\r\n"))});
    }
    if (found.found && found.position != stack.position())
        pager_.pageTo(found.position);   // saves, animates and loads
    // Also catches a page change that did not reach the hit's page. The user hears a beep and the
    // focus goes back to the sheet searched from.
    if (!found.found || stack.position() != found.position) {
        QApplication::beep();
        current->setFocus(Qt::OtherFocusReason);
        pager_.showPageNumber();
        return;
    }
    // The hit may lie in another slot than the current one, so the focus and the current slot both
    // move to it.
    SheetEdit* target = column_.sheet(found.slot);
    target->setFocus(Qt::OtherFocusReason);
    stack.setCurrentSlot(found.slot);
    // Placed on the sheet's text as it stands now.
    const search::CharSelection on =
        search::charSelection(target->toPlainText(), found.bytes.offset, found.bytes.length);
    QTextCursor select = target->textCursor();
    // The anchor at the start and the cursor at the end, so the hit shows selected.
    select.setPosition(static_cast<int>(on.start));
    select.setPosition(static_cast<int>(on.start + on.length), QTextCursor::KeepAnchor);
    target->setTextCursor(select);
    pager_.showPageNumber();
    // The sheet buttons follow the new current slot.
    column_.placeSheetButtons();
}

} // namespace window
