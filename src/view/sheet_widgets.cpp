#include "view/sheet_widgets.h"

#include "platform/cp932.h"
#include "view/paging_rules.h"
#include "view/text_slices.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QtMath>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace view {

SheetEdit::SheetEdit(int offset, bool editable, QWidget* parent)
    : QPlainTextEdit(parent), offset_(offset)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUndoRedoEnabled(true);
    if (!editable) {
        setReadOnly(true);
        setFocusPolicy(Qt::NoFocus);
        setTextInteractionFlags(Qt::NoTextInteraction);
    }
    setPaperColour(Qt::white);
}

void SheetEdit::fitScrollBar()
{
    const int textRoom = width() - verticalScrollBar()->sizeHint().width() -
                         2 * qCeil(document()->documentMargin());
    const Qt::ScrollBarPolicy policy = textRoom > fontMetrics().maxWidth()
                                           ? Qt::ScrollBarAsNeeded
                                           : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

void SheetEdit::resizeEvent(QResizeEvent* event)
{
    fitScrollBar();
    QPlainTextEdit::resizeEvent(event);
    if (viewport()->width() != wrapWidth_)
        layOut(document());
}

DocumentLayouter::DocumentLayouter() : editor_(std::make_unique<QPlainTextEdit>())
{
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parked_ = new QTextDocument(editor_.get());
    parked_->setDocumentLayout(new QPlainTextDocumentLayout(parked_));
    editor_->setDocument(parked_);
}

DocumentLayouter::~DocumentLayouter() = default;

void DocumentLayouter::setFont(const QFont& font)
{
    editor_->setFont(font);
}

namespace {

// A layout the hidden editor made, which it can lay out anew at another width.
class LayouterLayout final : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
};

} // namespace

bool DocumentLayouter::layOut(QTextDocument* document, int width)
{
    // A hidden editor's geometry is kept at once; only its events wait.
    QWidget* viewport = editor_->viewport();
    if (dynamic_cast<const LayouterLayout*>(document->documentLayout())) {
        // An editor lays a document out at its own width when it is the one
        // that laid it out or is wider than the last width: wider first, so
        // that this one is that editor whichever showed the document since.
        // The layout stays, and with it every sheet's hold on it.
        viewport->resize(std::max(width, maximumLayoutWidth), viewport->height());
        editor_->setDocument(document);
        viewport->resize(width, viewport->height());
        editor_->setDocument(document);
        editor_->setDocument(parked_);
        return false;
    }
    viewport->resize(width, viewport->height());
    document->setDocumentLayout(new LayouterLayout(document));
    editor_->setDocument(document);   // a new layout takes its first editor's width
    editor_->setDocument(parked_);
    return true;
}

void SheetEdit::layOut(QTextDocument* document)
{
    const int width = viewport()->width();
    bool newLayout = true;
    if (layouter_)
        newLayout = layouter_->layOut(document, width);
    else
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    if (newLayout && document == this->document())
        setDocument(document);   // takes up the new layout
    wrapWidth_ = width;
}

void SheetEdit::adoptDocument(QTextDocument* document)
{
    if (document == this->document())
        return;
    layOut(document);
    setDocument(document);
}

void SheetEdit::takeDocument(QTextDocument* document, int laidOutWidth)
{
    if (document != this->document()) {
        if (viewport()->width() != laidOutWidth)
            layOut(document);
        else
            wrapWidth_ = laidOutWidth;
        setDocument(document);
    }
    document->clearUndoRedoStacks();
    document->setModified(false);
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
}

void SheetEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitScrollBar();
}

void SheetEdit::setPaperColour(const QColor& colour)
{
    paper_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    viewport()->update();
}

void SheetEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusEntered(offset_);
}

void SheetEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    switch (event->reason()) {
    case Qt::PopupFocusReason:
        break;   // a context menu or an input-method window: the sheet keeps the focus
    case Qt::ActiveWindowFocusReason:
        // Another window (a question, another program, the tray menu) is in
        // front; within this window the sheet still has the focus.
        Q_EMIT windowLeft(offset_);
        break;
    default:
        Q_EMIT focusLeft(offset_);
        break;
    }
}

void SheetEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(offset_);
}

// A character the memo file cannot hold is refused at entry with a beep, so the
// sheet always shows exactly what its file will hold.
void SheetEdit::holdInput()
{
    holding_ = true;
    // A read-only editor turns the input method away; it may compose meanwhile.
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

void SheetEdit::dropHeldInput()
{
    held_.clear();
    if (std::exchange(holding_, false))
        setAttribute(Qt::WA_InputMethodEnabled, !isReadOnly());
}

void SheetEdit::releaseInput()
{
    std::vector<std::unique_ptr<QEvent>> held = std::move(held_);
    dropHeldInput();
    for (const auto& event : held) {
        const bool refusable = isReadOnly();
        if (event->type() == QEvent::KeyPress)
            keyPressEvent(static_cast<QKeyEvent*>(event.get()));
        else
            inputMethodEvent(static_cast<QInputMethodEvent*>(event.get()));
        if (refusable && isReadOnly())
            break;
    }
}

void SheetEdit::keyPressEvent(QKeyEvent* event)
{
    // Tab is text on a sheet; Ctrl+Tab and Ctrl+Shift+Tab move the focus instead.
    if (event->modifiers().testFlag(Qt::ControlModifier) &&
        (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const bool back = event->key() == Qt::Key_Backtab ||
                          event->modifiers().testFlag(Qt::ShiftModifier);
        QWidget::focusNextPrevChild(!back);   // the editor itself refuses while tabs are text
        event->accept();
        return;
    }
    if (holding_) {
        held_.emplace_back(event->clone());
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool printable =
        !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7f;
    if (isReadOnly() && offset_ >= -1 && offset_ <= 1 &&
        (printable || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
         event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Tab || event->matches(QKeySequence::Paste) ||
         event->matches(QKeySequence::Cut)))
        Q_EMIT editRefused(offset_);
    if (!isReadOnly() && !text.isEmpty() && text.at(0).unicode() >= 0x20 &&
        text.at(0).unicode() != 0x7f && !cp932::canEncode(text)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SheetEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (holding_) {
        held_.emplace_back(event->clone());
        event->accept();
        return;
    }
    const QString commit = event->commitString();
    const QString held = cp932::representable(commit);
    if (held != commit) {
        QApplication::beep();
        event->setCommitString(held, event->replacementStart(), event->replacementLength());
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void SheetEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    const QString held = cp932::representable(text);
    if (held != text)
        QApplication::beep();
    insertPlainText(held);
}

namespace {
// A few milliseconds of text layout: the window answers between slices.
constexpr qsizetype fillSliceChars = 32 * 1024;
} // namespace

SheetFiller::SheetFiller(QObject* parent) : QObject(parent)
{
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &SheetFiller::step);
}

void SheetFiller::start(SheetEdit* sheet, const QString& text)
{
    cancel();
    sheet_ = sheet;
    text_ = text;
    // The head already on the sheet stays, and with it the user's place in
    // it and its layout; the rest goes in behind.
    const QString shown = sheet->toPlainText();
    if (!shown.isEmpty() && text_.startsWith(shown)) {
        done_ = shown.size();
    } else {
        done_ = sliceEnd(text_, 0, fillSliceChars);
        sheet->setPlainText(text_.left(done_));
    }
    if (done_ == text_.size()) {
        end();
        return;
    }
    // The slices are not the user's edits: nothing to undo, and no change said.
    sheet->document()->setUndoRedoEnabled(false);
    timer_.start();
}

void SheetFiller::step()
{
    if (!sheet_) {
        cancel();
        return;
    }
    const qsizetype end = sliceEnd(text_, done_, fillSliceChars);
    {
        const QSignalBlocker quiet(sheet_.data());
        QTextCursor cursor(sheet_->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text_.mid(done_, end - done_));
    }
    done_ = end;
    if (done_ == text_.size())
        this->end();
}

void SheetFiller::finish()
{
    while (sheet_ && timer_.isActive())
        step();
}

void SheetFiller::cancel()
{
    timer_.stop();
    if (sheet_)
        sheet_->document()->setUndoRedoEnabled(true);
    sheet_ = nullptr;
    text_.clear();
    done_ = 0;
}

void SheetFiller::end()
{
    const int offset = sheet_->offset();
    cancel();
    Q_EMIT filled(offset);
}

PageSlider::PageSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) {}

void PageSlider::paintEvent(QPaintEvent*)
{
    const int interval = sliderTickInterval(maximum() - minimum() + 1, height());
    if (interval != tickInterval()) {
        // setTickInterval asks for another paint; only when it changes.
        setTickInterval(interval);
    }
    // The style's groove is a gradient the height of the window, which the
    // raster engine fills on helper threads it starts for the purpose; a
    // flat sunken channel, as a track bar has, needs none.
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    constexpr int channelWidth = 4;
    QRect channel(0, groove.top() + 1, channelWidth, groove.height() - 2);
    channel.moveLeft(groove.center().x() - channelWidth / 2 + 1);
    const QPalette& colours = palette();
    painter.fillRect(channel, colours.color(QPalette::Base));
    // Passed pages, from the top to the handle.
    QRect passed = channel;
    passed.setBottom(std::min(channel.bottom(), handle.center().y()));
    if (isEnabled() && passed.height() > 0)
        painter.fillRect(passed, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(channel.topLeft(), channel.topRight());
    painter.drawLine(channel.topLeft(), channel.bottomLeft());
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(channel.bottomLeft(), channel.bottomRight());
    painter.drawLine(channel.topRight(), channel.bottomRight());
    option.subControls = QStyle::SC_SliderTickmarks | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

void PageSlider::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int notches = notches_.take(event->angleDelta().y());
    for (int i = 0; i < std::abs(notches); ++i)
        triggerAction(notches > 0 ? SliderSingleStepAdd : SliderSingleStepSub);   // > 0: towards the newest memo
}

void PageSlider::keyPressEvent(QKeyEvent* event)
{
    // The inverted controls that make Down go to the newest memo would turn
    // Right round as well; on a vertical track both go the same way.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Right) {
            triggerAction(SliderSingleStepAdd);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Left) {
            triggerAction(SliderSingleStepSub);
            event->accept();
            return;
        }
    }
    QSlider::keyPressEvent(event);
}

ShadowShape::ShadowShape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ShadowShape::setBrushColour(const QColor& colour)
{
    brush_ = colour;
    update();
}

void ShadowShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), brush_);
    painter.setPen(penColour());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShadowShape::mousePressEvent(QMouseEvent* event)
{
    // Taken here, so the press never reaches the window behind as a drag.
    event->accept();
    if (event->button() == Qt::LeftButton)
        Q_EMIT pressed();
}

} // namespace view
