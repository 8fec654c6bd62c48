#pragma once
// The painted parts of a sheet: the paper (a frameless plain-text edit) and its
// drop shadow.

#include "view/wheel_routing.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace view {

// Lays the sheets' documents out at a given width without being one of the
// sheets: an editor that laid a document out lays it out anew whenever it
// shows it again, and the sheets hand their documents round at every page.
class DocumentLayouter final {
public:
    DocumentLayouter();
    ~DocumentLayouter();
    DocumentLayouter(const DocumentLayouter&) = delete;
    DocumentLayouter& operator=(const DocumentLayouter&) = delete;
    void setFont(const QFont& font);
    // Lays `document` out `width` wide. True when it got a new layout object,
    // which an editor showing it must take up; a layout this made before is
    // laid out anew in place.
    bool layOut(QTextDocument* document, int width);
    // Wider than any sheet's text.
    static constexpr int maximumLayoutWidth = 1 << 20;

private:
    std::unique_ptr<QPlainTextEdit> editor_;   // hidden
    QTextDocument* parked_ = nullptr;          // what it shows between layouts
};

class SheetEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    SheetEdit(int offset, bool editable, QWidget* parent);
    int offset() const { return offset_; }
    void setPaperColour(const QColor& colour);
    QColor paperColour() const { return paper_; }
    // Documents shown here are laid out by `layouter`.
    void setLayouter(DocumentLayouter* layouter) { layouter_ = layouter; }
    // Shows a document laid out on another sheet `laidOutWidth` wide, as a
    // freshly loaded one: top of the text, nothing to undo, unmodified.
    void takeDocument(QTextDocument* document, int laidOutWidth);
    // Shows another sheet's document as it is, laid out for this sheet.
    void adoptDocument(QTextDocument* document);

    // While the sheet's whole text is on its way, keys (pastes among them) and
    // input-method text wait, in order; `releaseInput` puts them in once it is there.
    void holdInput();
    bool holdingInput() const { return holding_; }
    bool hasHeldInput() const { return !held_.empty(); }
    // Stops at the first entry a sheet that stays read-only refuses: the
    // rest were typed for the same edit.
    void releaseInput();
    void dropHeldInput();

Q_SIGNALS:
    void focusEntered(int offset);
    void focusLeft(int offset);
    // The window went to the background while this sheet had the focus.
    void windowLeft(int offset);
    void clicked(int offset);
    // A key that would edit reached the read-only sheet; a handler may make
    // it writable, and the key then goes in.
    void editRefused(int offset);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A sheet too narrow to keep a column of text beside its scroll bar shows
    // none: with the bar, its text would have no width and be laid out
    // unwrapped, short enough to hide the bar again, and without the bar,
    // wrapped, tall enough to need it, at every turn of the event loop.
    void fitScrollBar();
    // Gives `document` a new layout at this sheet's text width: the editor
    // itself re-wraps only the documents it laid out first.
    void layOut(QTextDocument* document);

    DocumentLayouter* layouter_ = nullptr;
    int wrapWidth_ = -1;   // what the shown document is laid out for

    bool holding_ = false;
    std::vector<std::unique_ptr<QEvent>> held_;   // key presses and input-method events

    int offset_;
    QColor paper_{Qt::white};
};

// Puts a long text into a sheet a slice at a time from the event loop: laying
// out megabytes in one go would hold the window for most of a second. What
// the user types meanwhile stays where it was typed; the rest goes in behind.
class SheetFiller final : public QObject {
    Q_OBJECT
public:
    explicit SheetFiller(QObject* parent = nullptr);

    // Shows `text`'s first slice on `sheet` at once, or keeps the beginning of
    // it the sheet already shows, and queues the rest.
    void start(SheetEdit* sheet, const QString& text);
    bool filling(const SheetEdit* sheet) const { return sheet_ && sheet_ == sheet; }
    // Puts the rest in now.
    void finish();
    // Stops where it is; the sheet keeps what it has.
    void cancel();

Q_SIGNALS:
    // The whole text is on the sheet (not after a cancel).
    void filled(int offset);

private:
    void step();
    void end();

    QPointer<SheetEdit> sheet_;
    QString text_;
    qsizetype done_ = 0;
    QTimer timer_;
};

// The page slider; its ticks thin out for long stacks.
class PageSlider final : public QSlider {
    Q_OBJECT
public:
    explicit PageSlider(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    // One page per notch, whatever the desktop's lines-per-notch setting.
    void wheelEvent(QWheelEvent* event) override;
    // Right and Down both move towards the newest memo.
    void keyPressEvent(QKeyEvent* event) override;

private:
    NotchCounter notches_;
};

class ShadowShape final : public QWidget {
    Q_OBJECT
public:
    ShadowShape(QWidget* parent);
    void setBrushColour(const QColor& colour);
    QColor brushColour() const { return brush_; }
    QColor penColour() const { return Qt::black; }

Q_SIGNALS:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor brush_{0x55, 0x55, 0x55};
};

} // namespace view
