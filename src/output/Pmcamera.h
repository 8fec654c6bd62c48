#pragma once
// The snap-memo window: the current sheet's lines large on a light background
// framed by four corner marks, to be photographed with a camera.

#include <QFont>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace output {

// A filled rectangle (background, corner mark) that hands mouse-ups to the window.
class CameraShape final : public QWidget {
    Q_OBJECT
public:
    CameraShape(const QColor& fill, Qt::PenStyle outline, QWidget* parent);
    QColor fillColour() const { return fill_; }
    Qt::PenStyle outlineStyle() const { return outline_; }

Q_SIGNALS:
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor fill_;
    Qt::PenStyle outline_;
};

// The resize grip in the bottom-right corner; any mouse button drags it.
class CameraGrip final : public QWidget {
    Q_OBJECT
public:
    explicit CameraGrip(QWidget* parent);
    bool dragging() const { return gripDragging_; }

Q_SIGNALS:
    // How far the pointer moved from where the button went down, relative to the grip.
    void dragged(int dx, int dy);
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;    // Image1MouseDown
    void mouseMoveEvent(QMouseEvent* event) override;     // Image1MouseMove
    void mouseReleaseEvent(QMouseEvent* event) override;  // Image1MouseUp

private:
    bool gripDragging_ = false;
    int gripStartX_ = 0;
    int gripStartY_ = 0;
};

class TfrmCamera final : public QWidget {
    Q_OBJECT
public:
    // `formFace`: the program's form font face; its size is set here.
    explicit TfrmCamera(const QFont& formFace, QWidget* parent = nullptr);

    // Shows the window with a copy of `lines`, one line each. When it is already
    // shown it only comes to the front and keeps the text it has.
    void showLines(const QStringList& lines);

    // The window's outer size, frame included, when first shown.
    static constexpr int outerWidth = 517;
    static constexpr int outerHeight = 666;
    static constexpr int minFontPoints = 8;
    static constexpr int maxFontPoints = 100;
    static constexpr int startFontPoints = 32;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;   // FormMouseUp
    void keyPressEvent(QKeyEvent* event) override;          // Escape closes

private:
    enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
    struct Anchored {
        QWidget* widget;
        QRect placed;   // at the client size the window is first shown with
        int anchors;
    };

    void FormShow();
    void barFontSizeChange(int points);
    void cmdCameraCloseClick();
    void focusSlider();
    void gripDragged(int dx, int dy);
    QWidget* anchor(QWidget* widget, const QRect& placed, int anchors);

    QFont face_;
    QStringList cameraLines_;
    bool placed_ = false;
    std::vector<Anchored> anchored_;
    CameraShape* Shape1_ = nullptr;
    QLabel* Label1_ = nullptr;
    CameraGrip* Image1_ = nullptr;
    QPlainTextEdit* memCamera_ = nullptr;
    QSlider* barFontSize_ = nullptr;
    QPushButton* cmdCameraClose_ = nullptr;
};

} // namespace output
