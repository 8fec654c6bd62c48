// The snap-memo window, offscreen: showing, the size slider, the grip, closing,
// and where each control sits as the window is resized.
#include "output/Pmcamera.h"
#include "platform/accessible_widgets.h"
#include "platform/window_frame.h"
#include "ui/output_app.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using output::CameraGrip;
using output::CameraShape;
using output::TfrmCamera;
using platform::assumedFrameExtraHeight;
using platform::assumedFrameExtraWidth;
using platform::installAccessibleWidgets;

namespace {

void installAccessibleWidgetsOnce()
{
    static const bool installed = [] {
        installAccessibleWidgets();
        return true;
    }();
    (void)installed;
}

QFont formFace()
{
    QFont f;
    f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    return f;
}

class Camera : public testing::Test {
protected:
    std::unique_ptr<TfrmCamera> camera;

    Camera()
    {
        outputTestApplication();
        camera = std::make_unique<TfrmCamera>(formFace());
    }
    template <typename T = QWidget>
    T* control(const char* name) const
    {
        T* w = camera->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QPlainTextEdit* text() const { return control<QPlainTextEdit>("memCamera"); }
    QSlider* slider() const { return control<QSlider>("barFontSize"); }
    void closeByButton()
    {
        QTest::mouseClick(control<QPushButton>("cmdCameraClose"), Qt::LeftButton);
        QApplication::processEvents();
    }
    static void send(QWidget* to, QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent e(type, at, to->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    }
};

TEST_F(Camera, EachShowingTakesAFreshCopyAndAnOpenWindowKeepsItsText)
{
    EXPECT_FALSE(camera->isVisible());
    camera->showLines({QStringLiteral("first sheet"), QStringLiteral("wrapped piece")});
    ASSERT_TRUE(camera->isVisible());
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("first sheet\nwrapped piece"));

    // Another sheet while open: brought to front, text unchanged.
    camera->showLines({QStringLiteral("second sheet")});
    EXPECT_TRUE(camera->isVisible());
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("first sheet\nwrapped piece"));

    // Typing here changes nothing outside and is gone at the next showing.
    QTest::keyClicks(text(), QStringLiteral("xyz"));
    EXPECT_TRUE(text()->toPlainText().contains(QStringLiteral("xyz")));
    closeByButton();
    camera->showLines({QStringLiteral("second sheet")});
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("second sheet"));

    closeByButton();
    camera->showLines({});
    EXPECT_EQ(text()->toPlainText(), QString());
}

TEST_F(Camera, SliderSizeStartsAt32AndIsKeptBetweenShowings)
{
    camera->showLines({QStringLiteral("a")});
    EXPECT_EQ(slider()->value(), 32);
    EXPECT_EQ(text()->font().pointSize(), 32);

    slider()->setValue(60);
    EXPECT_EQ(text()->font().pointSize(), 60);
    closeByButton();
    ASSERT_FALSE(camera->isVisible());
    camera->showLines({QStringLiteral("b")});
    EXPECT_EQ(slider()->value(), 60);
    EXPECT_EQ(text()->font().pointSize(), 60);
    // The size is in points of the form's face.
    EXPECT_TRUE(text()->font().families().contains(QStringLiteral("IPAPGothic")));
}

TEST_F(Camera, SliderStopsAt8And100)
{
    camera->showLines({QStringLiteral("a")});
    slider()->setFocus();
    QTest::keyClick(slider(), Qt::Key_Home);
    EXPECT_EQ(slider()->value(), 8);
    QTest::keyClick(slider(), Qt::Key_Left);
    EXPECT_EQ(slider()->value(), 8);
    EXPECT_EQ(text()->font().pointSize(), 8);
    QTest::keyClick(slider(), Qt::Key_End);
    QTest::keyClick(slider(), Qt::Key_Right);
    EXPECT_EQ(slider()->value(), 100);
    EXPECT_EQ(text()->font().pointSize(), 100);
}

TEST_F(Camera, ShowingPutsTheFocusOnTheSlider)
{
    text()->setFocus();
    camera->showLines({QStringLiteral("a")});
    EXPECT_EQ(camera->focusWidget(), slider());
}

class GripDrag : public Camera, public testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(GripDrag, ResizesTheWindowWithAnyButton)
{
    camera->showLines({QStringLiteral("a")});
    text()->setFocus();
    const QSize before = camera->size();
    auto* grip = control<CameraGrip>("Image1");
    const QPoint gripAt = grip->pos();

    send(grip, QEvent::MouseButtonPress, GetParam(), {10, 12});
    EXPECT_TRUE(grip->dragging());
    send(grip, QEvent::MouseMove, GetParam(), {40, 27});
    EXPECT_EQ(camera->size(), before + QSize(30, 15));
    // The grip rides on the corner, so the pointer keeps its place on it.
    EXPECT_EQ(grip->pos(), gripAt + QPoint(30, 15));
    send(grip, QEvent::MouseMove, GetParam(), {-40, -12});
    EXPECT_EQ(camera->size(), before + QSize(-20, -9));

    send(grip, QEvent::MouseButtonRelease, GetParam(), {-40, -12});
    EXPECT_FALSE(grip->dragging());
    EXPECT_EQ(camera->focusWidget(), slider());
    // Moves after the release resize nothing.
    send(grip, QEvent::MouseMove, GetParam(), {100, 100});
    EXPECT_EQ(camera->size(), before + QSize(-20, -9));
}

INSTANTIATE_TEST_SUITE_P(Buttons, GripDrag,
                         testing::Values(Qt::LeftButton, Qt::RightButton, Qt::MiddleButton));

class MouseUpFocus : public Camera, public testing::WithParamInterface<const char*> {};

TEST_P(MouseUpFocus, ReleaseOverBackgroundGivesTheSliderTheFocus)
{
    camera->showLines({QStringLiteral("a")});
    text()->setFocus();
    ASSERT_EQ(camera->focusWidget(), text());
    QWidget* target = std::string(GetParam()) == "frmCamera" ? camera.get() : control(GetParam());
    send(target, QEvent::MouseButtonRelease, Qt::LeftButton, {2, 2});
    EXPECT_EQ(camera->focusWidget(), slider()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Targets, MouseUpFocus,
                         testing::Values("Shape1", "shpPosMark1", "shpPosMark2", "shpPosMark3",
                                         "shpPosMark4", "frmCamera"));

TEST_F(Camera, ClosingHidesAndKeepsTheWindowWhereItWas)
{
    camera->showLines({QStringLiteral("a")});
    camera->move(120, 40);
    camera->resize(600, 500);
    QPointer<TfrmCamera> alive(camera.get());
    closeByButton();
    EXPECT_FALSE(camera->isVisible());
    ASSERT_FALSE(alive.isNull());
    camera->showLines({QStringLiteral("b")});
    EXPECT_EQ(camera->pos(), QPoint(120, 40));
    EXPECT_EQ(camera->size(), QSize(600, 500));
}

// The form size is taller than a small (or scaled) screen: the window shrinks
// to the work area instead of putting its title bar and button off screen.
TEST_F(Camera, EveryShowingKeepsTheWholeWindowOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.height() >= TfrmCamera::outerHeight)
        GTEST_SKIP() << "this screen fits the form; Camera.OnAScaledScreen runs this on one that does not";
    const QSize extra(assumedFrameExtraWidth, assumedFrameExtraHeight);
    camera->showLines({QStringLiteral("a")});
    EXPECT_TRUE(area.contains(QRect(camera->pos(), camera->size() + extra)))
        << camera->pos().y() << " " << camera->height();
    // Dragged partly off the bottom, then closed: the next showing is back on it.
    camera->move(10, area.bottom() - 100);
    closeByButton();
    camera->showLines({QStringLiteral("b")});
    EXPECT_TRUE(area.contains(QRect(camera->pos(), camera->size() + extra)));
}

TEST_F(Camera, EscapeClosesAndTabReachesTheCloseButton)
{
    camera->showLines({QStringLiteral("a")});
    QApplication::setActiveWindow(camera.get());
    text()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text()->hasFocus(); }, 5000));
    QTest::keyClick(text(), Qt::Key_Tab);
    EXPECT_EQ(text()->toPlainText(), QStringLiteral("a")) << "Tab typed into the text";
    EXPECT_TRUE(control<QPushButton>("cmdCameraClose")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(camera->isVisible());
}

// Fixed light backgrounds carry a fixed dark text, whatever the theme.
TEST_F(Camera, FixedBackgroundsKeepDarkTextUnderADarkTheme)
{
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xEF, 0xEF, 0xEF));
    QApplication::setPalette(dark);
    camera = std::make_unique<TfrmCamera>(formFace());
    camera->showLines({QStringLiteral("a")});
    for (QWidget* w : {static_cast<QWidget*>(camera.get()), control("Label1")}) {
        const QPalette p = w->palette();
        EXPECT_EQ(p.color(QPalette::WindowText), QColor(Qt::black)) << w->objectName().toStdString();
        EXPECT_NE(p.color(QPalette::Window), QColor(0x24, 0x24, 0x24));
    }
    QApplication::setPalette(QPalette());
}

struct CameraName {
    const char* object;
    const char* name;
    QAccessible::Role role;
};
class CameraAccessible : public Camera, public testing::WithParamInterface<CameraName> {};

TEST_P(CameraAccessible, NamesAndRoles)
{
    installAccessibleWidgetsOnce();
    camera = std::make_unique<TfrmCamera>(formFace());
    camera->showLines({QStringLiteral("a")});
    QWidget* w = QLatin1String(GetParam().object) == QLatin1String("frmCamera")
                     ? camera.get()
                     : control(GetParam().object);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(a->role(), GetParam().role);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraAccessible,
    testing::Values(CameraName{"frmCamera", "ぴるぽメモ Ⅲ - zavev", QAccessible::Window},
                    CameraName{"memCamera", "撮影するメモ", QAccessible::EditableText},
                    CameraName{"barFontSize", "文字の大きさ", QAccessible::Slider},
                    CameraName{"cmdCameraClose", "閉じる", QAccessible::Button},
                    CameraName{"Label1", "携帯カメラ、デジカメで、この画面をパシャっとメモできます。", QAccessible::StaticText},
                    CameraName{"Shape1", "撮影枠", QAccessible::Graphic},
                    CameraName{"shpPosMark1", "隅の印", QAccessible::Graphic},
                    CameraName{"Image1", "大きさを変える", QAccessible::Grip}),
    [](const testing::TestParamInfo<CameraName>& p) { return std::string(p.param.object); });

TEST_F(Camera, CaptionsHintsAndLooks)
{
    camera->showLines({QStringLiteral("a")});
    EXPECT_EQ(camera->windowTitle(), QStringLiteral("ぴるぽメモ Ⅲ - zavev"));
    EXPECT_EQ(control<QLabel>("Label1")->text(),
              QStringLiteral("携帯カメラ、デジカメで、この画面をパシャっとメモできます。"));
    EXPECT_EQ(control<QLabel>("Label1")->font().pixelSize(), 13);
    EXPECT_EQ(control<QLabel>("Label1")->palette().color(QPalette::Window), QColor(238, 238, 238));
    EXPECT_EQ(slider()->toolTip(), QStringLiteral("拡大・縮小"));
    EXPECT_EQ(text()->toolTip(), QStringLiteral("携帯、デジカメでのメモ撮影に利用してください。"));
    auto* close = control<QPushButton>("cmdCameraClose");
    EXPECT_EQ(close->text(), QStringLiteral("閉じる"));
    EXPECT_EQ(close->font().pixelSize(), 12);
    EXPECT_EQ(camera->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(control<CameraShape>("Shape1")->fillColour(), QColor(238, 238, 238));
    EXPECT_EQ(control<CameraShape>("Shape1")->outlineStyle(), Qt::DotLine);
    for (const char* mark : {"shpPosMark1", "shpPosMark2", "shpPosMark3", "shpPosMark4"})
        EXPECT_EQ(control<CameraShape>(mark)->fillColour(), QColor(Qt::black)) << mark;
    EXPECT_EQ(control("Image1")->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(slider()->orientation(), Qt::Horizontal);
    EXPECT_EQ(slider()->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(slider()->tickInterval(), 1);
    EXPECT_EQ(text()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(text()->isReadOnly());
    // First in the tab order: the slider, then the text, then the button.
    EXPECT_EQ(slider()->nextInFocusChain(), text());
}

struct Placement {
    const char* name;
    QRect placed;
    QRect grown;   // after the window grows by 100 x 50
};

class Anchors : public Camera, public testing::WithParamInterface<Placement> {};

TEST_P(Anchors, ControlsKeepTheirDistanceToTheirAnchoredEdges)
{
    const Placement& p = GetParam();
    camera->showLines({QStringLiteral("a")});
    EXPECT_EQ(camera->size(), QSize(509, 639));
    EXPECT_EQ(control(p.name)->geometry(), p.placed) << p.name;
    camera->resize(camera->size() + QSize(100, 50));
    EXPECT_EQ(control(p.name)->geometry(), p.grown) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, Anchors,
    testing::Values(Placement{"Shape1", {12, 4, 485, 573}, {12, 4, 585, 623}},
                    Placement{"Label1", {80, 20, 353, 21}, {80, 20, 453, 21}},
                    Placement{"Image1", {448, 528, 46, 46}, {548, 578, 46, 46}},
                    Placement{"shpPosMark1", {44, 52, 30, 30}, {44, 52, 30, 30}},
                    Placement{"shpPosMark2", {416, 52, 30, 30}, {516, 52, 30, 30}},
                    Placement{"shpPosMark3", {44, 496, 30, 30}, {44, 546, 30, 30}},
                    Placement{"shpPosMark4", {416, 496, 30, 30}, {516, 546, 30, 30}},
                    Placement{"memCamera", {72, 80, 345, 417}, {72, 80, 445, 467}},
                    Placement{"barFontSize", {5, 599, 400, 29}, {5, 649, 500, 29}},
                    Placement{"cmdCameraClose", {404, 588, 93, 41}, {504, 638, 93, 41}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Camera, StackingOrderPutsTheTextAboveTheBackground)
{
    const QObjectList kids = camera->children();
    const auto at = [&](const char* name) { return kids.indexOf(control(name)); };
    EXPECT_LT(at("Shape1"), at("Label1"));
    EXPECT_LT(at("Label1"), at("Image1"));
    EXPECT_LT(at("shpPosMark4"), at("memCamera"));
    EXPECT_LT(at("memCamera"), at("barFontSize"));
    EXPECT_LT(at("barFontSize"), at("cmdCameraClose"));
}

}  // namespace
