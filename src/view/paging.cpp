// Paging: the slider, the buttons, the wheel, the keys, neighbour clicks and
// the scroll animation.
#include "app/Pmmain.h"

#include "view/paging_rules.h"
#include "view/scroll_animation.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QWheelEvent>

// Moves to the slider's page after saving the sheets at offsets -1, 0 and 1. A change that comes
// while one is being handled is only marked, and the loop handles it once the current one ends, as
// long as the slider still differs from position_. A failed save puts the slider back and stops.
void TfrmPirupoMemo::barPosiChange()
{
    if (!viewReady_)
        return;
    if (inPageChange_) {
        // Settled right after the change in progress, never inside it.
        pendingPageChange_ = true;
        return;
    }
    inPageChange_ = true;
    do {
        pendingPageChange_ = false;
        bool saved = true;
        // saveSheet comes first in the && so every sheet is tried even after one fails.
        for (int offset : {-1, 0, 1})
            saved = saveSheet(offset) && saved;
        if (!saved) {
            // Reloading now would throw away text that exists only on its sheet.
            const QSignalBlocker block(barPosi_);
            // Blocked so that putting the slider back does not start another page change.
            barPosi_->setValue(position_);
            break;
        }
        const int old = position_;
        position_ = barPosi_->value();
        changePage(position_, old);
        currentSlot_ = correctCurrentSlot(currentSlot_, position_, pageCount_);
        showPageNumber(position_ + currentSlot_);
        placeSheetButtons();
    } while (pendingPageChange_ && barPosi_->value() != position_);
    inPageChange_ = false;
}

void TfrmPirupoMemo::changePage(int newPosition, int oldPosition)
{
    if (newPosition == oldPosition)
        return;
    if (settings_.smoothScroll == 1) {
        // While start-up is pending, smooth scrolling skips both the animation and the loading
        // here.
        if (startupPending_)
            return;
        playScrollAnimation(newPosition, oldPosition);
        repaint();
    }
    updateSheetVisibility(pageCount_, position_);
    loadSheets(pageCount_, position_);
}

void TfrmPirupoMemo::btnPrevClick()
{
    // position_ runs from 1 to pageCount_; the slider gets the focus either way.
    if (position_ > 1)
        barPosi_->setValue(position_ - 1);
    barPosi_->setFocus(Qt::OtherFocusReason);
}

void TfrmPirupoMemo::btnNextClick()
{
    if (position_ < pageCount_)
        barPosi_->setValue(position_ + 1);
    barPosi_->setFocus(Qt::OtherFocusReason);
}

// Draws a tall strip holding the window's picture, with a sheet's paper and shadow added above or
// below when a sheet is visible there. It then shows a plan-sized piece of the strip in a child
// label for scrollFrames frames, moving the piece plan.step pixels and sleeping scrollPauseMs on
// the calling thread each frame.
void TfrmPirupoMemo::playScrollAnimation(int newPosition, int oldPosition)
{
    animationFrames_ = 0;
    const SheetEdit* centre = sheet(0);
    const ShadowShape* centreShadow = shp_[static_cast<size_t>(slotIndex(0))];
    const int h = centre->height(), w = centre->width();
    const int sh = centreShadow->height(), sw = centreShadow->width();
    const int ch = height();
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const ScreenRect client{origin.x(), origin.y(), origin.x() + width(), origin.y() + ch};
    // Without a screen, the work area is made nearly unbounded.
    ScreenRect work{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    if (const QScreen* s = screen()) {
        const QRect a = s->availableGeometry();
        work = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    }
    const ScrollPlan plan = planScroll(h, w, ch, newPosition, oldPosition, client, work);
    // A plan without area shows nothing, leaving animationFrames_ at zero.
    if (plan.stripWidth <= 0 || plan.stripHeight <= 0 || plan.width <= 0 || plan.height <= 0)
        return;

    QPixmap strip(plan.stripWidth, plan.stripHeight);
    strip.fill(palette().color(QPalette::Window));
    {
        QPainter p(&strip);
        p.drawPixmap(0, plan.pictureY, grab(QRect(13, 0, plan.stripWidth, ch + 1)));
        const int n = std::clamp(settings_.sheetCount, 1, 3);
        // Which slots are checked depends on the sheet count: above, -1 with one sheet, else -2;
        // below, 2 with three sheets, else 1.
        const bool upper = mem_[static_cast<size_t>(slotIndex(n == 1 ? -1 : -2))]->isVisible();
        const bool lower = mem_[static_cast<size_t>(slotIndex(n == 3 ? 2 : 1))]->isVisible();
        const QColor shadow = centreShadow->brushColour();
        const QColor paper = centre->paperColour();
        const auto fill = [&p](int l, int t, int r, int b, const QColor& c) {
            if (r > l && b > t)
                p.fillRect(QRect(l, t, r - l, b - t), c);
        };
        const auto line = [&p](int x1, int y1, int x2, int y2, const QColor& c) {
            p.setPen(c);
            p.drawLine(x1, y1, x2, y2);
        };
        if (upper) {
            fill(12, 12, sw + 12, sh - 28, shadow);
            line(sw + 11, sh - 28, sw + 11, 12, centreShadow->penColour());
            fill(0, 0, w, h - 28, paper);
            line(w - 1, h - 28, w - 1, 0, Qt::black);
            line(0, h - 28, 0, 0, Qt::black);
        }
        if (lower) {
            const int bh = plan.stripHeight;
            fill(12, bh - sh + 41, sw + 12, bh, shadow);
            line(sw + 11, bh - sh + 41, sw + 11, bh, centreShadow->penColour());
            fill(0, bh - h + 41, w, bh, paper);
            line(0, bh - h + 41, 0, bh, Qt::black);
            line(w - 1, bh - h + 41, w - 1, bh, Qt::black);
        }
    }

    // The strip is shown through an overlay inside the window: on a compositing
    // desktop nothing may be drawn on the screen directly.
    QLabel overlay(this);
    overlay.setObjectName(QStringLiteral("scrollStrip"));
    overlay.setGeometry(plan.destX, plan.destY, plan.width, plan.height);
    overlay.setAutoFillBackground(true);
    overlay.show();
    overlay.raise();
    // pnlAdd_ is raised over the strip so it stays in view.
    pnlAdd_->raise();
    int sy = plan.sourceY;
    for (int frame = 0; frame < scrollFrames; ++frame) {
        overlay.setPixmap(strip.copy(plan.sourceX, sy, plan.width, plan.height));
        sy += plan.step;
        // Painted at once, since no events are handled between frames.
        overlay.repaint();
        pnlAdd_->repaint();
        ++animationFrames_;
        QThread::msleep(scrollPauseMs);
    }
}

// neighbourClick decides the result from the sheet count and the clicked slot. A focusSlot of 99
// leaves the focus alone; a negative page goes back one and a positive one goes forward one, each
// within 1..pageCount_.
void TfrmPirupoMemo::neighbourClicked(int clickedSlot)
{
    const NeighbourClick c = neighbourClick(std::clamp(settings_.sheetCount, 1, 3), clickedSlot);
    if (!c.handled)
        return;
    if (c.focusSlot != 99)
        sheet(c.focusSlot)->setFocus(Qt::MouseFocusReason);
    if (c.page < 0 && position_ > 1)
        barPosi_->setValue(position_ - 1);
    if (c.page > 0 && position_ < pageCount_)
        barPosi_->setValue(position_ + 1);
    currentSlot_ = c.currentSlot;
    showPageNumber(position_ + currentSlot_);
    placeSheetButtons();
}

// Adds the wheel's angle delta to wheelRemainder_ and acts once per 120 units, keeping the rest:
// two deltas of -60 make one step down. Steps over another window's widget are used up without
// effect. Outside a sheet, a step turns the page unless the slider has focus. Over a sheet at
// offset -1, 0 or 1, a step scrolls that sheet by three, unless focusedSlot_ is 99.
void TfrmPirupoMemo::handleWheel(QWheelEvent* event, QWidget* under)
{
    if (settingsOpen_)
        return;
    wheelRemainder_ += event->angleDelta().y();
    // A disabled widget passes the steps to its nearest enabled ancestor.
    while (under && !under->isEnabled())
        under = under->parentWidget();
    while (wheelRemainder_ >= 120 || wheelRemainder_ <= -120) {
        const bool down = wheelRemainder_ < 0;
        wheelRemainder_ += down ? 120 : -120;
        if (!under || under->window() != this)
            continue;
        SheetEdit* overSheet = nullptr;
        // Finds the sheet the pointer is in, if any, searching up to this window.
        for (QWidget* w = under; w && w != this; w = w->parentWidget())
            if ((overSheet = qobject_cast<SheetEdit*>(w)))
                break;
        if (!overSheet) {
            if (down) {
                if (sliderFocused_)
                    continue;
                if (position_ < pageCount_)
                    barPosi_->setValue(position_ + 1);
            } else if (!sliderFocused_ && position_ > 1) {
                barPosi_->setValue(position_ - 1);
            }
            barPosi_->setFocus(Qt::OtherFocusReason);
            continue;
        }
        if (focusedSlot_ == 99 || overSheet->offset() < -1 || overSheet->offset() > 1)
            continue;
        QScrollBar* bar = overSheet->verticalScrollBar();
        bar->setValue(bar->value() + (down ? 3 : -3));
    }
}

// Ctrl+A, Ctrl+F and Ctrl+S act on the current sheet or the search box; other keys do nothing.
void TfrmPirupoMemo::FormKeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_A:
        if (ctrl)
            sheet(currentSlot_)->selectAll();
        break;
    case Qt::Key_F:
        if (ctrl)
            edtSearch_->setFocus(Qt::ShortcutFocusReason);
        break;
    case Qt::Key_S:
        if (ctrl)
            saveSheet(currentSlot_);
        break;
    default:
        break;
    }
}
