#pragma once
// Paging through the stack: the slider and its buttons, the page counter, the
// wheel, neighbour clicks and the scroll animation. Every page change saves
// the editable sheets first and runs to its end before the next begins.

#include "view/wheel_routing.h"
#include "window/window_state.h"

#include <QObject>

#include <functional>

class QLabel;
class QSlider;
class QToolButton;
class QWheelEvent;
class QWidget;

namespace window {

class SheetColumn;

class Pager final : public QObject {
    Q_OBJECT
public:
    Pager(WindowState& state, SheetColumn& column, QWidget* window);

    QSlider* slider() const { return barPosi_; }
    QLabel* pageLabel() const { return labPage_; }
    QToolButton* prevButton() const { return btnPrev_; }
    QToolButton* nextButton() const { return btnNext_; }
    // Raised over the scroll animation's strip (the banner stays on top).
    void setKeptOnTop(QWidget* w) { keptOnTop_ = w; }
    void setAccessibleNames();
    void place(int frameWidth, int clientHeight);

    // The slider follows the stack without a page change of its own.
    void setRange(int maximum, int value);
    void showPageNumber();
    // A page change to `target` (1..pageCount): saves, animates, loads.
    void pageTo(int target);
    // One page towards `direction`, as the buttons and a neighbour click do.
    void step(int direction);
    void neighbourClicked(int clickedSlot);
    // A wheel event as it reaches `receiver`; true when it must go no further.
    bool filterWheel(QWidget* receiver, QWheelEvent* event);
    int animationFrames() const { return animationFrames_; }
    // Runs before a page change the slider asks for, which may come from
    // code or an assistive tool as well as from input: the list must be whole.
    std::function<void()> beforePaging;

Q_SIGNALS:
    // The current sheet moved: its buttons follow.
    void currentMoved();

private:
    void sliderMoved();
    void changePage(int newPosition, int oldPosition);
    void playScrollAnimation(int newPosition, int oldPosition);
    // `under`: the control the wheel event was delivered to (under the cursor).
    void handleWheel(QWheelEvent* event, QWidget* under);

    WindowState& state_;
    SheetColumn& column_;
    QWidget* window_;
    QWidget* keptOnTop_ = nullptr;
    view::WheelRouter wheel_;
    // The copy of a wheel event sent on to the focused control: not a new turn.
    const QWheelEvent* forwarded_ = nullptr;
    int animationFrames_ = 0;

    QSlider* barPosi_ = nullptr;
    QToolButton* btnPrev_ = nullptr;
    QToolButton* btnNext_ = nullptr;
    QLabel* labPage_ = nullptr;
};

} // namespace window
