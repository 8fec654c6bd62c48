/*
 * Keeps the page slider, the page label and the up and down buttons in step with the sheet stack,
 * and turns slider moves, button clicks, clicks on neighbouring sheets and wheel turns into page
 * changes. Every route ends in a slider value change: sliderMoved asks the shared interaction
 * state whether paging may run now, later or not at all. pageTo saves all sheets, moves the stack
 * and reloads the column, then loops while the slider has moved on meanwhile. setRange changes the
 * slider with its signals blocked, so only user or routed moves reach sliderMoved. A scroll
 * animation can play between positions by drawing frames into a temporary overlay.
 */
#include "window/pager.h"

#include "view/paging_rules.h"
#include "view/scroll_animation.h"
#include "view/sheet_rules.h"
#include "view/sheet_widgets.h"
#include "window/pictures.h"
#include "window/sheet_column.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>
#include <QWheelEvent>

#include <climits>

using view::FramePiece;
using view::NeighbourClick;
using view::PageSlider;
using view::ScreenRect;
using view::ScrollPlan;
using view::ShadowShape;
using view::SheetEdit;
using view::SheetStack;
using view::WheelAction;
using view::WheelContext;
using view::WheelOver;
using view::framePiece;
using view::neighbourClick;
using view::pageNumberSeparator;
using view::planScroll;
using view::scrollFrames;
using view::scrollPauseMs;

namespace window {

using interaction::Action;
using interaction::Step;
using interaction::Verdict;

// Builds the label, the slider and the two buttons as children of the window; their positions come
// later from place.
Pager::Pager(WindowState& state, SheetColumn& column, QWidget* window)
    : QObject(window), state_(state), column_(column), window_(window)
{
    setObjectName(QStringLiteral("pager"));
    labPage_ = new QLabel(window);
    labPage_->setObjectName(QStringLiteral("labPage"));
    labPage_->setTextFormat(Qt::PlainText);
    labPage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pageColours = labPage_->palette();   // dark text on the fixed face, in any theme
    pageColours.setColor(QPalette::WindowText, Qt::black);
    labPage_->setPalette(pageColours);

    barPosi_ = new PageSlider(window);
    barPosi_->setObjectName(QStringLiteral("barPosi"));
    barPosi_->setMinimum(1);
    barPosi_->setMaximum(1);
    barPosi_->setPageStep(10);
    barPosi_->setSingleStep(1);
    barPosi_->setTickPosition(QSlider::TicksBothSides);
    barPosi_->setTickInterval(1);
    // Minimum at the top; Down, Page Down and End move towards the newest memo.
    barPosi_->setInvertedAppearance(true);
    barPosi_->setInvertedControls(true);
    // The slider's value change is the only way into paging; the buttons, neighbour clicks and the
    // wheel all act by setting the slider's value.
    connect(barPosi_, &QSlider::valueChanged, this, [this] { sliderMoved(); });
    btnPrev_ = makeToolButton(window, "btnPrev", "up");
    btnNext_ = makeToolButton(window, "btnNext", "down");
    connect(btnPrev_, &QToolButton::clicked, this, [this] { step(-1); });
    connect(btnNext_, &QToolButton::clicked, this, [this] { step(+1); });
}

void Pager::setAccessibleNames()
{
    btnPrev_->setToolTip(QStringLiteral("前ページ"));
    btnNext_->setToolTip(QStringLiteral("次ページ"));
    btnPrev_->setAccessibleName(QStringLiteral("前ページ"));
    btnNext_->setAccessibleName(QStringLiteral("次ページ"));
    barPosi_->setAccessibleName(QStringLiteral("ページ"));
}

void Pager::place(int frameWidth, int clientHeight)
{
    // The controls hang off the right edge and bottom of the client area; with a client height of
    // 500 the slider spans y 144 to 456 (500 - 144 - 44 = 312 tall) and the down button sits at y
    // 457.
    labPage_->setGeometry(frameWidth - 80, 112, 61, 12);
    barPosi_->setGeometry(frameWidth - 53, 144, 35, clientHeight - 144 - 44);
    btnPrev_->setGeometry(frameWidth - 46, 126, 21, 17);
    btnNext_->setGeometry(frameWidth - 46, clientHeight - 43, 21, 17);
}

void Pager::setRange(int maximum, int value)
{
    // Without the blocker each programmatic change would emit valueChanged and start paging again
    // from within the code that is showing the result.
    const QSignalBlocker block(barPosi_);
    barPosi_->setMinimum(1);
    barPosi_->setMaximum(maximum);
    barPosi_->setValue(value);
}

void Pager::showPageNumber()
{
    labPage_->setText(QString::number(state_.stack.currentEntry()) +
                      QLatin1String(pageNumberSeparator) +
                      QString::number(state_.stack.pageCount()));
}

void Pager::sliderMoved()
{
    // Slider changes made while the window is being built or taken down are ignored.
    if (state_.phase != WindowState::Phase::Shown)
        return;
    const int target = barPosi_->value();
    if (beforePaging)
        beforePaging();
    const interaction::Decision d = state_.interaction.decide(Action::UserPaging);
    switch (d.verdict) {
    case Verdict::RunNow:
        pageTo(target);
        break;
    case Verdict::RunAfter:
        // A change under way picks the slider's value up when it ends.
        if (d.because != Step::PageChange)
            state_.interaction.defer(Action::UserPaging, target);
        break;
    // A refused request puts the slider back where the stack is, so the slider never shows a page
    // that is not displayed.
    case Verdict::Drop:
        setRange(state_.stack.pageCount(), state_.stack.position());
        break;
    }
}

void Pager::pageTo(int target)
{
    // While this scope lives, a page change is under way; sliderMoved sees that through d.because
    // and leaves new slider values for this loop instead of deferring them.
    const interaction::InteractionState::Scope changing(state_.interaction, Step::PageChange);
    SheetStack& stack = state_.stack;
    for (;;) {
        const int before = stack.position();
        if (!column_.saveAll()) {
            // Reloading now would throw away text that exists only on its sheet.
            setRange(stack.pageCount(), stack.position());
            return;
        }
        // A save that asked about an outside change may have listed the folder
        // anew: the request keeps its distance from the memo shown.
        target = std::clamp(target + stack.position() - before, 1, stack.pageCount());
        // The range is refreshed first because the save may have changed the page count.
        setRange(stack.pageCount(), target);
        const int old = stack.position();
        stack.goTo(target);
        changePage(stack.position(), old);
        showPageNumber();
        Q_EMIT currentMoved();
        // Requests that came in meanwhile moved the slider on.
        target = barPosi_->value();
        // When no newer request arrived the loop ends; otherwise it pages again towards the
        // slider's latest value.
        if (target == stack.position())
            return;
    }
}

void Pager::changePage(int newPosition, int oldPosition)
{
    if (newPosition == oldPosition)
        return;
    // The animation runs only for the setting value 1, and the repaint shows the last frame before
    // the column is reloaded.
    if (state_.settings.smoothScroll == 1) {
        playScrollAnimation(newPosition, oldPosition);
        window_->repaint();
    }
    column_.updateVisibility();
    column_.load();
}

void Pager::step(int direction)
{
    const SheetStack& stack = state_.stack;
    // pageStep decides the new position; setting it on the slider starts the usual paging path,
    // and the focus moves to the slider so the keys then page too.
    barPosi_->setValue(sheetrules::pageStep(stack.position(), stack.pageCount(), direction));
    barPosi_->setFocus(Qt::OtherFocusReason);
}

void Pager::playScrollAnimation(int newPosition, int oldPosition)
{
    animationFrames_ = 0;
    const SheetEdit* centre = column_.sheet(0);
    const ShadowShape* centreShadow = column_.shadow(0);
    const int h = centre->height(), w = centre->width();
    const int sh = centreShadow->height(), sw = centreShadow->width();
    const int ch = window_->height();
    const QPoint origin = window_->mapToGlobal(QPoint(0, 0));
    const ScreenRect client{origin.x(), origin.y(), origin.x() + window_->width(), origin.y() + ch};
    // With no screen known the working area is made almost unbounded; the halves keep right minus
    // left within int, since INT_MAX / 2 - INT_MIN / 2 equals INT_MAX.
    ScreenRect work{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    if (const QScreen* s = window_->screen()) {
        const QRect a = s->availableGeometry();
        work = {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    }
    const ScrollPlan plan = planScroll(h, w, ch, newPosition, oldPosition, client, work);
    // An empty plan, such as one for a window too small to show the strip, plays nothing.
    if (plan.stripWidth <= 0 || plan.stripHeight <= 0 || plan.width <= 0 || plan.height <= 0)
        return;

    QPixmap strip(plan.stripWidth, plan.stripHeight);
    strip.fill(window_->palette().color(QPalette::Window));
    {
        QPainter p(&strip);
        // The strip starts as a picture of the window's current contents, grabbed from x 13 and
        // placed at the height the plan gives.
        p.drawPixmap(0, plan.pictureY, window_->grab(QRect(13, 0, plan.stripWidth, ch + 1)));
        const int n = state_.sheetCount();
        // Which sheet counts as the upper and lower neighbour depends on how many sheets the
        // column shows; a hidden neighbour gets no paper or shadow piece painted.
        const bool upper = column_.sheet(n == 1 ? -1 : -2)->isVisible();
        const bool lower = column_.sheet(n == 3 ? 2 : 1)->isVisible();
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
    QLabel overlay(window_);
    overlay.setObjectName(QStringLiteral("scrollStrip"));
    overlay.setGeometry(plan.destX, plan.destY, plan.width, plan.height);
    overlay.setAutoFillBackground(true);
    overlay.show();
    overlay.raise();
    if (keptOnTop_)
        keptOnTop_->raise();
    overlay.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QColor background = window_->palette().color(QPalette::Window);
    int sy = plan.sourceY;
    // Frames are drawn one after another with a sleep between them, so the whole animation runs
    // before this call returns and before the column reloads.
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
        if (keptOnTop_)
            keptOnTop_->repaint();
        ++animationFrames_;
        QThread::msleep(scrollPauseMs);
    }
}

void Pager::neighbourClicked(int clickedSlot)
{
    // neighbourClick decides, from the sheet count and the clicked slot, whether the click counts,
    // which sheet gets focus, whether to page and which slot becomes current.
    const NeighbourClick c = neighbourClick(state_.sheetCount(), clickedSlot);
    if (!c.handled)
        return;
    if (c.focusSlot)
        column_.sheet(*c.focusSlot)->setFocus(Qt::MouseFocusReason);
    // A nonzero page moves the slider one step in that direction, which pages through sliderMoved
    // before the current slot is set.
    if (c.page != 0) {
        const SheetStack& stack = state_.stack;
        barPosi_->setValue(sheetrules::pageStep(stack.position(), stack.pageCount(), c.page));
    }
    state_.stack.setCurrentSlot(c.currentSlot);
    showPageNumber();
    Q_EMIT currentMoved();
}

void Pager::handleWheel(QWheelEvent* event, QWidget* under)
{
    // A disabled control passes the wheel to its nearest enabled ancestor.
    while (under && !under->isEnabled())
        under = under->parentWidget();
    WheelContext context;
    context.settingsOpen = state_.settingsOpen();
    context.sliderFocused = barPosi_->hasFocus();
    context.sheetFocused = state_.stack.focusedSlot().has_value();
    // Only a pointer over this window counts; among the controls it is over, the nearest sheet
    // found going up from the control decides the sheet offset.
    if (under && under->window() == window_) {
        context.over = WheelOver::Background;
        for (QWidget* w = under; w && w != window_; w = w->parentWidget()) {
            if (auto* overSheet = qobject_cast<SheetEdit*>(w)) {
                context.over = WheelOver::Sheet;
                context.sheetOffset = overSheet->offset();
                break;
            }
        }
    }
    const WheelAction action = wheel_.route(event->angleDelta().y(), context);
    // Each page is a separate slider change, so a turn of three pages runs the paging path three
    // times.
    for (int i = 0; i < std::abs(action.pages); ++i) {
        const SheetStack& stack = state_.stack;
        barPosi_->setValue(sheetrules::pageStep(stack.position(), stack.pageCount(), action.pages));
    }
    if (action.focusSlider)
        barPosi_->setFocus(Qt::OtherFocusReason);
    if (action.scrollLines != 0) {
        QScrollBar* bar = column_.sheet(action.sheetOffset)->verticalScrollBar();
        bar->setValue(bar->value() + action.scrollLines);
    }
}

bool Pager::filterWheel(QWidget* w, QWheelEvent* wheel)
{
    const QPoint global = wheel->globalPosition().toPoint();
    // Handled once, where it arrives first: at the control under the pointer.
    // A control that gets it while the pointer is elsewhere (a scroll area
    // passing it to its scroll bar) gets a copy, not a new turn.
    if (wheel == forwarded_ || w->childAt(w->mapFromGlobal(global)) ||
        !w->rect().contains(w->mapFromGlobal(global)))
        return false;
    // The control focused before the wheel then handles it itself, as the
    // platform would; whatever lies under the cursor does not.
    QWidget* focused = QApplication::focusWidget();
    // The wheel is routed for the control under the pointer before any copy goes to the focused
    // control.
    handleWheel(wheel, w);
    // When the focused control is the one under the pointer or contains it, the original event
    // goes on to it, so no copy is needed.
    const bool focusedIsUnder = focused && (focused == w || focused->isAncestorOf(w));
    if (focused && focused->window() == window_ && !focusedIsUnder) {
        QWidget* target = focused;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(focused))
            target = area->viewport();
        QWheelEvent copy(target->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                         wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                         wheel->modifiers(), wheel->phase(), wheel->inverted());
        // forwarded_ marks the copy so this filter lets it through when it arrives; the previous
        // value is restored afterwards so nested sends keep their own marks.
        const QWheelEvent* outer = std::exchange(forwarded_, &copy);
        QApplication::sendEvent(target, &copy);
        forwarded_ = outer;
    }
    // The original event is consumed unless the focused control is the one that would receive it
    // anyway.
    return !focusedIsUnder;
}

} // namespace window
