// Searching all memos from the search box, the two buttons and F3.
#include "app/Pmmain.h"

#include "search/search_command.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QDir>
#include <QSlider>
#include <QTextCursor>
#include <QToolButton>

namespace {
// The box's width at rest, and while the user types into it.
constexpr int searchBoxWidth = 49;
constexpr int searchBoxWideWidth = 300;
} // namespace

void TfrmPirupoMemo::placeSearchBox()
{
    const int fw = frameWidth();
    if (edtSearch_->hasFocus()) {
        edtSearch_->setGeometry(fw - 10 - searchBoxWideWidth, 10, searchBoxWideWidth, 21);
        edtSearch_->raise();   // over the search buttons while it is wide
    } else {
        // Back at its place left of the search buttons.
        edtSearch_->setGeometry(fw - 81 - searchBoxWidth, 10, searchBoxWidth, 21);
        edtSearch_->stackUnder(btnSchPrev_);
    }
}

void TfrmPirupoMemo::searchMemos(int direction)
{
    const int slot = stack_.currentSlot();
    saveSheet(slot);
    SheetEdit* current = sheet(slot);
    filler_->finish();   // the search starts from the whole memo
    const QTextCursor cursor = current->textCursor();

    search::SearchRequest request;
    request.direction = direction;
    request.searchText = edtSearch_->text();
    request.sheetText = current->toPlainText();
    request.selectionStart = cursor.selectionStart();
    request.selectionLength = cursor.selectionEnd() - cursor.selectionStart();
    request.entry = stack_.currentEntry();
    request.sheetCount = sheetCount();
    request.position = stack_.position();
    request.pageCount = stack_.pageCount();
    const search::SearchOutcome found =
        search::searchMemos(request, stack_.memos(), search::fileReader());

    if (!found.unreadable.isEmpty()) {
        QStringList paths;
        for (const QString& p : found.unreadable)
            paths << QDir::toNativeSeparators(p);
        prompt(Prompt::LoadFailed, {paths.join(QStringLiteral("\r\n"))});
    }
    if (found.found && found.position != stack_.position())
        barPosi_->setValue(found.position);   // the slider's change saves, animates and loads
    if (!found.found || stack_.position() != found.position) {
        QApplication::beep();
        current->setFocus(Qt::OtherFocusReason);
        showPageNumber(stack_.currentEntry());
        return;
    }
    SheetEdit* target = sheet(found.slot);
    target->setFocus(Qt::OtherFocusReason);
    stack_.setCurrentSlot(found.slot);
    // Placed on the sheet's text as it stands now.
    const search::CharSelection on =
        search::charSelection(target->toPlainText(), found.bytes.offset, found.bytes.length);
    QTextCursor select = target->textCursor();
    select.setPosition(static_cast<int>(on.start));
    select.setPosition(static_cast<int>(on.start + on.length), QTextCursor::KeepAnchor);
    target->setTextCursor(select);
    showPageNumber(stack_.currentEntry());
    placeSheetButtons();
}
