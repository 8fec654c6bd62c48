#pragma once
// The search box at the top right with its two buttons: searching all memos
// from the current sheet's selection, forwards and backwards.

#include "window/window_state.h"

#include <QLineEdit>
#include <QObject>

class QToolButton;
class QWidget;

namespace window {

class Pager;
class SheetColumn;

// The search box: tells the window when it gains and loses the focus within
// the window, and when Escape asks to go back to the sheet.
class SearchBox final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void focusEntered();
    void focusLeft();
    void escapePressed();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class SearchBar final : public QObject {
    Q_OBJECT
public:
    SearchBar(WindowState& state, Questions& questions, SheetColumn& column, Pager& pager,
              QWidget* window);

    SearchBox* box() const { return edtSearch_; }
    QToolButton* prevButton() const { return btnSchPrev_; }
    QToolButton* nextButton() const { return btnSchNext_; }
    void setCaptions(const QFont& font);
    // Wide while the user types into it, else at rest left of the buttons.
    void place(int frameWidth);
    // One search command: +1 forwards, -1 backwards. Put off while a
    // question is open or a step is under way.
    void request(int direction);
    void search(int direction);

private:
    WindowState& state_;
    Questions& questions_;
    SheetColumn& column_;
    Pager& pager_;
    int frameWidth_ = 0;
    SearchBox* edtSearch_ = nullptr;
    QToolButton* btnSchPrev_ = nullptr;
    QToolButton* btnSchNext_ = nullptr;
};

} // namespace window
