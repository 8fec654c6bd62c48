// Paging: the slider, the buttons, the wheel, the keys, neighbour clicks and
// the scroll animation.
#include "app/Pmmain.h"

#include "view/paging_rules.h"
#include "view/sheet_stack.h"
#include "view/scroll_animation.h"
#include "view/sheet_widgets.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QThread>
#include <QWheelEvent>

// Acts only once the window is shown. While a pass runs, pageGate_ refuses a nested call. The loop
// then repeats for as long as pageGate_.again, told whether the slider still differs from the
// stack's position, lets it. Each pass saves the sheets at offsets -1, 0 and 1, then moves the
// stack to the slider's value and redraws.
void TfrmPirupoMemo::barPosiChange()
{
    if (phase_ != Phase::Shown)
        return;
    if (!pageGate_.enter())
        return;   // settled right after the change in progress
    do {
        bool saved = true;
        // saveSheet comes first in the expression, so every sheet is still tried after an earlier
        // one fails.
        for (int offset : {-1, 0, 1})
            saved = saveSheet(offset) && saved;
        if (!saved) {
            // Reloading now would throw away text that exists only on its sheet.
            const QSignalBlocker block(barPosi_);
            // The signal blocker keeps this reset from starting another slider change.
            barPosi_->setValue(stack_.position());
            break;
        }
        const int old = stack_.position();
        stack_.goTo(barPosi_->value());
        changePage(stack_.position(), old);
        showPageNumber(stack_.currentEntry());
        placeSheetButtons();
    } while (pageGate_.again(barPosi_->value() != stack_.position()));
    pageGate_.leave();
}

// Equal positions do nothing. With smoothScroll exactly 1, the scroll animation plays before the
// sheets are updated. During Starting, though, the method returns without updating visibility or
// reloading the sheets.
void TfrmPirupoMemo::changePage(int newPosition, int oldPosition)
{
    if (newPosition == oldPosition)
        return;
    if (settings_.smoothScroll == 1) {
        if (phase_ == Phase::Starting)
            return;
        playScrollAnimation(newPosition, oldPosition);
        repaint();
    }
    updateSheetVisibility(stack_.pageCount(), stack_.position());
    loadSheets(stack_.pageCount(), stack_.position());
}

// Pages only by moving the slider. At page 1 the value is left alone, but the focus still goes to
// the slider.
void TfrmPirupoMemo::btnPrevClick()
{
    if (stack_.position() > 1)
        barPosi_->setValue(stack_.position() - 1);
    barPosi_->setFocus(Qt::OtherFocusReason);
}

void TfrmPirupoMemo::btnNextClick()
{
    if (stack_.position() < stack_.pageCount())
        barPosi_->setValue(stack_.position() + 1);
    barPosi_->setFocus(Qt::OtherFocusReason);
}

// Paints a strip holding the window's sheets, then shows scrollFrames frames through a label laid
// over the window. The thread sleeps between frames, so no input is processed until the animation
// ends. animationFrames_ counts the frames shown.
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
    ScreenRect work{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    if (const QScreen* s = screen()) {
        const QRect a = s->availableGeometry();
        work = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    }
    const ScrollPlan plan = planScroll(h, w, ch, newPosition, oldPosition, client, work);
    // When any size in the plan is empty, nothing is drawn, and changePage goes straight on to
    // update the sheets.
    if (plan.stripWidth <= 0 || plan.stripHeight <= 0 || plan.width <= 0 || plan.height <= 0)
        return;

    QPixmap strip(plan.stripWidth, plan.stripHeight);
    strip.fill(palette().color(QPalette::Window));
    {
        QPainter p(&strip);
        // The grab starts 13 pixels in from the window's left edge and is one pixel taller than
        // the window. It sits at plan.pictureY within the strip.
        p.drawPixmap(0, plan.pictureY, grab(QRect(13, 0, plan.stripWidth, ch + 1)));
        const int n = sheetCount();
        // The outer neighbours depend on the sheet count. With one sheet they are slots -1 and 1,
        // with two they are -2 and 1, and with three they are -2 and 2.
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
        // A visible upper neighbour is continued above the grab with a shadow block and a paper
        // piece down to upperPieceBottom, with black side borders. The lower branch mirrors this
        // from lowerPieceTop to the strip's bottom.
        if (upper) {
            fill(12, 12, sw + 12, sh - 28, shadow);
            line(sw + 11, sh - 28, sw + 11, 12, centreShadow->penColour());
            fill(0, 0, w, plan.upperPieceBottom, paper);
            line(w - 1, plan.upperPieceBottom, w - 1, 0, Qt::black);
            line(0, plan.upperPieceBottom, 0, 0, Qt::black);
        }
        if (lower) {
            const int bh = plan.stripHeight;
            fill(12, bh - sh + 41, sw + 12, bh, shadow);
            line(sw + 11, bh - sh + 41, sw + 11, bh, centreShadow->penColour());
            fill(0, plan.lowerPieceTop, w, bh, paper);
            line(0, plan.lowerPieceTop, 0, bh, Qt::black);
            line(w - 1, plan.lowerPieceTop, w - 1, bh, Qt::black);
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
    pnlAdd_->raise();
    overlay.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QColor background = palette().color(QPalette::Window);
    int sy = plan.sourceY;
    // Each frame shows the part of the strip seen through a plan.width by plan.height window at
    // plan.sourceX and sy. framePiece gives the part that overlaps the strip, and the rest keeps
    // the background colour. sy advances by plan.step after every frame.
    for (int frame = 0; frame < scrollFrames; ++frame) {
        QPixmap picture(plan.width, plan.height);
        picture.fill(background);
        const FramePiece piece =
            framePiece(strip.width(), strip.height(), plan.sourceX, sy, plan.width, plan.height);
        if (piece.width > 0) {
            QPainter p(&picture);
            p.drawPixmap(piece.destX, piece.destY, strip, piece.sourceX, piece.sourceY, piece.width,
                         piece.height);
        }
        overlay.setPixmap(picture);
        sy += plan.step;
        overlay.repaint();
        pnlAdd_->repaint();
        ++animationFrames_;
        QThread::msleep(scrollPauseMs);
    }
}

// neighbourClick decides whether the click counts, which sheet takes the focus, the paging
// direction and the new current slot. Paging is a single bounded slider step. The current slot is
// set after the slider moves, and the page number and buttons follow it.
void TfrmPirupoMemo::neighbourClicked(int clickedSlot)
{
    const NeighbourClick c = neighbourClick(sheetCount(), clickedSlot);
    if (!c.handled)
        return;
    if (c.focusSlot)
        sheet(*c.focusSlot)->setFocus(Qt::MouseFocusReason);
    const int position = stack_.position();
    if (c.page < 0 && position > 1)
        barPosi_->setValue(position - 1);
    if (c.page > 0 && position < stack_.pageCount())
        barPosi_->setValue(position + 1);
    stack_.setCurrentSlot(c.currentSlot);
    showPageNumber(stack_.currentEntry());
    placeSheetButtons();
}

// A disabled control passes the wheel to its nearest enabled parent. The context notes whether the
// pointer is over a sheet (with its offset) or elsewhere in this window; otherwise the context's
// default is kept. wheel_.route turns the delta into pages, a request to focus the slider, and
// lines to scroll in one sheet.
void TfrmPirupoMemo::handleWheel(QWheelEvent* event, QWidget* under)
{
    while (under && !under->isEnabled())
        under = under->parentWidget();
    WheelContext context;
    context.settingsOpen = settingsOpen_;
    context.sliderFocused = barPosi_->hasFocus();
    context.sheetFocused = stack_.focusedSlot().has_value();
    if (under && under->window() == this) {
        context.over = WheelOver::Background;
        for (QWidget* w = under; w && w != this; w = w->parentWidget()) {
            if (auto* overSheet = qobject_cast<SheetEdit*>(w)) {
                context.over = WheelOver::Sheet;
                context.sheetOffset = overSheet->offset();
                break;
            }
        }
    }
    const WheelAction action = wheel_.route(event->angleDelta().y(), context);
    // Each page is its own bounded slider step, so a multi-page turn stops at the first or last
    // page.
    for (int i = 0; i < std::abs(action.pages); ++i) {
        const int position = stack_.position();
        if (action.pages > 0 && position < stack_.pageCount())
            barPosi_->setValue(position + 1);
        else if (action.pages < 0 && position > 1)
            barPosi_->setValue(position - 1);
    }
    if (action.focusSlider)
        barPosi_->setFocus(Qt::OtherFocusReason);
    if (action.scrollLines != 0) {
        QScrollBar* bar = sheet(action.sheetOffset)->verticalScrollBar();
        bar->setValue(bar->value() + action.scrollLines);
    }
}

// F3 searches forward and Shift+F3 backward, whether or not Ctrl is held; the other three keys act
// only with Ctrl.
void TfrmPirupoMemo::FormKeyDown(QKeyEvent* event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_A:
        if (ctrl)
            sheet(stack_.currentSlot())->selectAll();
        break;
    case Qt::Key_F:
        if (ctrl)
            edtSearch_->setFocus(Qt::ShortcutFocusReason);
        break;
    case Qt::Key_S:
        if (ctrl)
            saveSheet(stack_.currentSlot());
        break;
    case Qt::Key_F3:
        searchMemos(event->modifiers().testFlag(Qt::ShiftModifier) ? -1 : +1);
        break;
    default:
        break;
    }
}

// Only key presses, wheel turns and mouse releases on widgets of this window are examined. A key
// press reaches FormKeyDown only at the focused widget, or at the window itself when nothing has
// the focus.
bool TfrmPirupoMemo::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return QWidget::eventFilter(watched, event);

    // An event travelling up the parents is previewed once, at its first receiver.
    switch (type) {
    case QEvent::KeyPress: {
        QWidget* focused = QApplication::focusWidget();
        if (w == (focused ? focused : this))
            FormKeyDown(static_cast<QKeyEvent*>(event));
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint global = wheel->globalPosition().toPoint();
        // Handled once, where it arrives first: at the control under the
        // pointer. A control that gets it while the pointer is elsewhere (a
        // scroll area passing it to its scroll bar) gets a copy, not a new turn.
        if (forwardingWheel_ || w->childAt(w->mapFromGlobal(global)) ||
            !w->rect().contains(w->mapFromGlobal(global)))
            break;
        // The control focused before the wheel then handles it itself, as the
        // platform would; whatever lies under the cursor does not.
        QWidget* focused = QApplication::focusWidget();
        // The wheel is routed before the copy is sent. The copy goes to the control focused before
        // the wheel, or to its viewport when that control is a scroll area. forwardingWheel_ keeps
        // the copy from being routed again.
        handleWheel(wheel, w);
        const bool focusedIsUnder = focused && (focused == w || focused->isAncestorOf(w));
        if (focused && focused->window() == this && !focusedIsUnder) {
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
        // The original is consumed unless the focused control is the one under the pointer or
        // contains it; in that case normal delivery does its own scrolling.
        if (!focusedIsUnder)
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release travels up from the control under the pointer: act once, there.
        if (mouse->button() != Qt::LeftButton ||
            w != childAt(mapFromGlobal(mouse->globalPosition().toPoint())))
            break;
        if (w == pnlAdd_ || w == labAdd_)
            pnlAddClick();
        else if (w == labDate_[static_cast<size_t>(slotIndex(-2))])
            neighbourClicked(-2);
        else if (w == labDate_[static_cast<size_t>(slotIndex(-1))])
            neighbourClicked(-1);
        break;
    }
    default:
        break;
    }
    // Key presses and mouse releases are never consumed here, so the control still receives them.
    return QWidget::eventFilter(watched, event);
}
