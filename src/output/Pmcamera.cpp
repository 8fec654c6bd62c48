/*
 * Shows memo lines in a separate window with an adjustable font, to be photographed. TfrmCamera
 * builds its children at fixed rectangles and records each with its anchored edges; resizeEvent
 * then moves or stretches them by how far the window differs from that starting size. showLines
 * stores the lines and places the window before showing it. FormShow, run on each show the program
 * asks for, fills the editor and applies the slider's point size. CameraShape draws framed
 * rectangles and CameraGrip turns a drag into size changes; both signal release, and the window
 * then puts focus back on the slider.
 */
#include "output/Pmcamera.h"
#include "output/camera_placement.h"
#include "platform/accessible_widgets.h"
#include "platform/window_frame.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include <algorithm>

using platform::assumedFrameExtraHeight;
using platform::assumedFrameExtraWidth;
using platform::setAccessibleRole;

namespace output {

namespace {

const QColor lightBackground(238, 238, 238);
const QColor windowGrey(192, 192, 192);

// A fixed background gets a fixed text colour too: a dark theme's light text
// would vanish on these light greys.
void setFixedColours(QWidget* w, const QColor& background)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, Qt::black);
    w->setPalette(pal);
}

QFont sized(QFont font, int pixelSize)
{
    // Taken by value, so the caller's face keeps its own size.
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

CameraShape::CameraShape(const QColor& fill, Qt::PenStyle outline, QWidget* parent)
    : QWidget(parent), fill_(fill), outline_(outline)
{
}

void CameraShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1, outline_));
    p.setBrush(fill_);
    // Shrunk by one pixel so the 1-pixel outline's right and bottom edges fall inside the widget
    // rather than being clipped.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CameraShape::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Emitted on every release, whatever the button, after the base handling.
    Q_EMIT released();
}

CameraGrip::CameraGrip(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SizeFDiagCursor);
}

void CameraGrip::paintEvent(QPaintEvent*)
{
    // Three diagonal ridges toward the corner, like a size grip.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width(), h = height();
    for (int i = 1; i <= 3; ++i) {
        // Ridges step in quarters of the smaller side: for a 46x46 grip, 11, 23 and 34 pixels from
        // the corner.
        const int d = i * std::min(w, h) / 4;
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(w - d, h - 2, w - 2, h - d);
        p.setPen(QPen(QColor(128, 128, 128), 2));
        // The grey line is offset 2 pixels from the white one, giving each ridge a light edge and
        // a shadow.
        p.drawLine(w - d + 2, h - 2, w - 2, h - d + 2);
    }
}

void CameraGrip::mousePressEvent(QMouseEvent* event)
{
    gripDragging_ = true;
    const QPoint at = event->position().toPoint();
    gripStartX_ = at.x();
    gripStartY_ = at.y();
    event->accept();
}

void CameraGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!gripDragging_)
        return;
    const QPoint at = event->position().toPoint();
    // The offset is taken in the grip's own coordinates; after each resize the grip has followed
    // the corner, so this is only the growth still owed. E.g. pressed at (20,20), pointer now at
    // (30,25): the window grows by 10 and 5.
    Q_EMIT dragged(at.x() - gripStartX_, at.y() - gripStartY_);
}

void CameraGrip::mouseReleaseEvent(QMouseEvent* event)
{
    gripDragging_ = false;
    event->accept();
    Q_EMIT released();
}

TfrmCamera::TfrmCamera(const QFont& formFace, QWidget* parent)
    : QWidget(parent, Qt::Window), face_(formFace)
{
    setObjectName(QStringLiteral("frmCamera"));
    // Closing only hides the window, so showLines can show it again and placed_ keeps its meaning.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setFixedColours(this, windowGrey);
    setFont(sized(face_, 12));
    // The fixed sizes include the frame; the assumed frame extras are taken off for the client
    // size. resizeEvent measures against this same size, so here every control sits at its
    // recorded rectangle.
    resize(outerWidth - assumedFrameExtraWidth, outerHeight - assumedFrameExtraHeight);

    // Bottom of the stacking order first.
    Shape1_ = new CameraShape(lightBackground, Qt::DotLine, this);
    Shape1_->setObjectName(QStringLiteral("Shape1"));
    Shape1_->setAccessibleName(QStringLiteral("撮影枠"));
    setAccessibleRole(Shape1_, QAccessible::Graphic);
    // Anchored to all four edges, so it stretches both ways with the window.
    anchor(Shape1_, {12, 4, 485, 573}, All);

    Label1_ = new QLabel(QStringLiteral("携帯カメラ、デジカメで、この画面をパシャっとメモできます。"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setTextFormat(Qt::PlainText);
    Label1_->setAutoFillBackground(true);
    setFixedColours(Label1_, lightBackground);
    Label1_->setFont(sized(face_, 13));
    anchor(Label1_, {80, 20, 353, 21}, Left | Top | Right);

    Image1_ = new CameraGrip(this);
    Image1_->setObjectName(QStringLiteral("Image1"));
    Image1_->setAccessibleName(QStringLiteral("大きさを変える"));
    setAccessibleRole(Image1_, QAccessible::Grip);
    anchor(Image1_, {448, 528, 46, 46}, Right | Bottom);

    // Each mark is anchored to the two edges of its own corner, so it stays at that corner as the
    // window resizes.
    const struct { const char* name; QRect placed; int anchors; } marks[] = {
        {"shpPosMark1", {44, 52, 30, 30}, Left | Top},
        {"shpPosMark2", {416, 52, 30, 30}, Top | Right},
        {"shpPosMark3", {44, 496, 30, 30}, Left | Bottom},
        {"shpPosMark4", {416, 496, 30, 30}, Right | Bottom},
    };
    for (const auto& m : marks) {
        auto* mark = new CameraShape(Qt::black, Qt::SolidLine, this);
        mark->setObjectName(QString::fromLatin1(m.name));
        mark->setAccessibleName(QStringLiteral("隅の印"));
        setAccessibleRole(mark, QAccessible::Graphic);
        anchor(mark, m.placed, m.anchors);
        // Releasing on a mark, as on the frame or the grip, puts focus back on the slider.
        connect(mark, &CameraShape::released, this, &TfrmCamera::focusSlider);
    }

    memCamera_ = new QPlainTextEdit(this);
    memCamera_->setObjectName(QStringLiteral("memCamera"));
    memCamera_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memCamera_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memCamera_->setAccessibleName(QStringLiteral("撮影するメモ"));
    // A copy to photograph: Tab moves on to the close button rather than
    // typing a tab into it.
    memCamera_->setTabChangesFocus(true);
    anchor(memCamera_, {72, 80, 345, 417}, All);

    barFontSize_ = new QSlider(Qt::Horizontal, this);
    barFontSize_->setObjectName(QStringLiteral("barFontSize"));
    barFontSize_->setRange(minFontPoints, maxFontPoints);
    barFontSize_->setValue(startFontPoints);
    barFontSize_->setTickInterval(1);
    barFontSize_->setTickPosition(QSlider::TicksBelow);
    barFontSize_->setFocusPolicy(Qt::StrongFocus);
    barFontSize_->setAccessibleName(QStringLiteral("文字の大きさ"));
    anchor(barFontSize_, {5, 599, 400, 29}, Left | Right | Bottom);

    // FormCreate: the close button's font and caption.
    cmdCameraClose_ = new QPushButton(this);
    cmdCameraClose_->setObjectName(QStringLiteral("cmdCameraClose"));
    // A cell of 12 pixels: this face has no internal leading, so the em is 12 too.
    cmdCameraClose_->setFont(sized(face_, 12));
    cmdCameraClose_->setText(QStringLiteral("閉じる"));
    cmdCameraClose_->setAutoDefault(true);
    anchor(cmdCameraClose_, {404, 588, 93, 41}, Right | Bottom);

    // Tab goes slider, editor, close button.
    setTabOrder(barFontSize_, memCamera_);
    setTabOrder(memCamera_, cmdCameraClose_);
    memCamera_->setFont(sized(face_, 12));   // sized in points at each showing

    connect(Shape1_, &CameraShape::released, this, &TfrmCamera::focusSlider);
    connect(Image1_, &CameraGrip::dragged, this, &TfrmCamera::gripDragged);
    connect(Image1_, &CameraGrip::released, this, &TfrmCamera::focusSlider);
    connect(barFontSize_, &QSlider::valueChanged, this, &TfrmCamera::barFontSizeChange);
    connect(cmdCameraClose_, &QPushButton::clicked, this, &TfrmCamera::cmdCameraCloseClick);
}

QWidget* TfrmCamera::anchor(QWidget* widget, const QRect& placed, int anchors)
{
    widget->setGeometry(placed);
    // The recorded rectangle is the starting one: resizeEvent always recomputes from it, so
    // repeated resizes do not drift.
    anchored_.push_back({widget, placed, anchors});
    return widget;
}

void TfrmCamera::showLines(const QStringList& lines)
{
    // Already showing: it is only brought forward, and the lines passed this time are not taken.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    cameraLines_ = lines;
    // Centred on the screen the first time; later showings keep place and
    // size. Either way the whole window stays within the screen's work area.
    const bool first = !placed_;
    placed_ = true;
    // The first showing uses the primary screen. Later ones use the window's current screen and
    // fall back to the primary when it has none.
    const QScreen* screen = first ? QGuiApplication::primaryScreen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QSize extra(assumedFrameExtraWidth, assumedFrameExtraHeight);
        // Fitting is done on the frame-included rectangle so the frame stays inside the work area
        // too; the extras come off again for resize. The current position is used only after the
        // first showing.
        const QRect outer(first ? QPoint() : pos(), size() + extra);
        const QRect fitted = fitWindowInArea(outer, screen->availableGeometry(), first);
        resize(fitted.size() - extra);
        move(fitted.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void TfrmCamera::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shows the window system sends on its own, such as a restore from minimized, leave the text
    // and font as they are.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCamera::FormShow()
{
    setWindowTitle(QStringLiteral("ぴるぽメモ Ⅲ") + QStringLiteral(" - ") + QStringLiteral("zavev"));
    barFontSize_->setToolTip(QStringLiteral("拡大・縮小"));
    memCamera_->setToolTip(QStringLiteral("携帯、デジカメでのメモ撮影に利用してください。"));
    // Joined with LF and set as plain text, so nothing in the lines is read as markup.
    memCamera_->setPlainText(cameraLines_.join(QLatin1Char('\n')));
    // Applied by hand: setValue emits nothing when the value is unchanged, and the editor still
    // has the 12-pixel face from construction.
    barFontSizeChange(barFontSize_->value());
    focusSlider();
}

void TfrmCamera::barFontSizeChange(int points)
{
    QFont font = face_;
    // Set on a copy of face_, so the point size replaces the pixel size there without touching the
    // shared face.
    font.setPointSize(points);
    memCamera_->setFont(font);
}

void TfrmCamera::cmdCameraCloseClick()
{
    close();
}

void TfrmCamera::focusSlider()
{
    barFontSize_->setFocus(Qt::OtherFocusReason);
}

void TfrmCamera::gripDragged(int dx, int dy)
{
    // The grip rides on the bottom-right corner, so the pointer keeps its place on it.
    resize(width() + dx, height() + dy);
}

void TfrmCamera::keyPressEvent(QKeyEvent* event)
{
    // Escape without modifiers closes; with any modifier it goes to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCameraCloseClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmCamera::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release on the window's own background also returns focus to the slider.
    focusSlider();
}

void TfrmCamera::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each control keeps its distance to the edges it is anchored to; one anchored
    // to both opposite edges stretches.
    const int dw = width() - (outerWidth - assumedFrameExtraWidth);
    const int dh = height() - (outerHeight - assumedFrameExtraHeight);
    for (const Anchored& a : anchored_) {
        QRect r = a.placed;
        if (a.anchors & Right) {
            if (a.anchors & Left)
                r.setWidth(r.width() + dw);
            else
                r.moveLeft(r.left() + dw);
        }
        if (a.anchors & Bottom) {
            if (a.anchors & Top)
                r.setHeight(r.height() + dh);
            else
                r.moveTop(r.top() + dh);
        }
        // A window narrower than at start can make a stretched width negative; e.g. the editor's
        // 345 less 400 becomes 0.
        r.setWidth(std::max(0, r.width()));
        r.setHeight(std::max(0, r.height()));
        a.widget->setGeometry(r);
    }
}

} // namespace output
