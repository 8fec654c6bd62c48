#pragma once
// The column of five sheets: the paper, its shadow and date label, the three
// buttons beside the current sheet, the huge-memo filler. It loads the sheets
// from the stack, guards what must not be saved, and saves one sheet at a
// time through the checks a save needs.

#include "store/rescued_memos.h"
#include "view/sheet_layout.h"
#include "window/window_state.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <vector>
#include <optional>

class QColor;
class QFont;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWidget;
namespace view { class DocumentLayouter; }
namespace view { class ShadowShape; }
namespace view { class SheetEdit; }
namespace view { class SheetFiller; }

namespace window {

class SheetColumn final : public QObject {
    Q_OBJECT
public:
    SheetColumn(WindowState& state, Questions& questions, QWidget* window);
    ~SheetColumn() override;

    view::SheetEdit* sheet(int offset) const
    {
        return mem_[static_cast<size_t>(view::slotIndex(offset))];
    }
    view::ShadowShape* shadow(int offset) const
    {
        return shp_[static_cast<size_t>(view::slotIndex(offset))];
    }
    QLabel* dateLabel(int offset) const
    {
        return labDate_[static_cast<size_t>(view::slotIndex(offset))];
    }
    const std::array<view::SheetEdit*, view::slotCount>& sheets() const { return mem_; }
    QToolButton* cameraButton() const { return btnCamera_; }
    QToolButton* printButton() const { return btnPrint_; }
    QToolButton* deleteButton() const { return btnDelete_; }
    // The one place a wheel turned over the window scrolls: the buttons' column.
    void setFonts(const QFont& sheetFont, const QFont& labelFont);
    void setFontSize(int points);
    void setAccessibleNames();

    // Geometry for the window's client height and assumed frame width.
    void layout(int clientHeight, int frameWidth);
    void placeSheetButtons();
    void updateVisibility();
    // The focused sheet is yellow, the others white.
    void refreshPaper();
    // Every sheet gets its text anew from the stack, at its position or at
    // `position` of `pageCount` pages.
    void load();
    void load(int pageCount, int position);
    void setColours(int offset, const QColor& memo, const QColor& shadow);
    // The delete animation: the current sheet slides out, those below move up.
    void playDeleteSlide(int offset);

    // False when the sheet was modified and could not be written (it stays
    // modified). A file another program changed since it was last seen is
    // never written over unasked: `outsideChange` (the watch) asks first.
    bool saveSheet(int offset);
    bool saveAll();
    // The rest of a huge memo going in goes in now (read first, when its
    // bytes are still on their way).
    void finishFilling();
    // Writes a modified, listed sheet without looking at its file first.
    bool writeSheet(int offset);
    // The text could not go to its memo: it is kept in the data folder (one
    // copy per memo, `memoPath` empty for the blank sheet) and said once;
    // true when it is safe there.
    bool keepElsewhere(int offset, const QString& memoPath, const QString& where,
                       const QString& detail);
    std::function<bool(int offset)> outsideChange;

    // Where the user was on each editable sheet, and back after a reload
    // that shows the same memos with the same text.
    struct Places;
    Places places() const;
    void restore(const Places& places);

Q_SIGNALS:
    // Typing changed a sheet: the idle save starts counting.
    void edited();
    // The current sheet or the page counter's figures changed.
    void currentMoved();
    // The blank sheet became a memo: the stack grew by one page.
    void memoAppended();
    void neighbourClicked(int offset);
    void deleteClicked();
    void printClicked();
    void cameraClicked();

private:
    void build(QWidget* window);
    void textChanged(int offset);
    void focusIn(int offset);
    void focusOut(int offset);
    void windowLeft(int offset);
    void editRefused(int offset);
    void filled(int offset);
    bool saveBlankSheet(int offset);
    // Makes the blank sheet's memo file; false when its text could neither
    // go there nor be kept safe elsewhere.
    bool startNewMemo(int offset);
    void loadWholeMemo(int offset);
    // The whole memo read off the window's thread arrived, or is needed now.
    void wholeMemoRead(quint64 ticket);
    void cancelWholeMemoRead();
    bool readingInto(int offset) const
    {
        return reading_.result.valid() && reading_.offset == offset;
    }
    // Each sheet shows `texts`, taking a document that already holds its text
    // where a sheet has one; a sheet without text is emptied, or keeps what it
    // shows where `leftAsIs`.
    void handOverDocuments(const std::array<std::optional<QString>, view::slotCount>& texts,
                           const std::array<bool, view::slotCount>& leftAsIs);
    void sayTooLarge(const QString& path);
    void guardSheet(int offset, const QString& path, bool truncated, bool unchanged, bool report,
                    QStringList& atRisk);
    void refreshDateLabel(int offset, store::MemoEntry& entry);
    void showDate(int offset, const QString& text);
    void reportUnsaved(platform::Prompt id, const QStringList& args);

    WindowState& state_;
    Questions& questions_;
    QWidget* window_;
    view::SheetLayout layout_{};
    rescued::Ledger rescuedCopies_;
    // No sheet has had the focus yet this session.
    bool firstFocus_ = true;
    // The blank sheet's memo file could not be made; the next save point retries.
    bool newMemoFailed_ = false;

    std::array<view::SheetEdit*, view::slotCount> mem_{};
    std::array<view::ShadowShape*, view::slotCount> shp_{};
    std::array<QLabel*, view::slotCount> labDate_{};
    view::SheetFiller* filler_ = nullptr;
    std::unique_ptr<view::DocumentLayouter> layouter_;
    // A huge memo is read, decoded and checked off the window's thread; the
    // sheet shows its head meanwhile, and keys typed there wait.
    struct WholeMemo {
        bool ok = false;
        QString text;
        bool unchanged = true;
    };
    struct WholeMemoReading {
        quint64 ticket = 0;
        int offset = 0;
        QString path;
        std::future<WholeMemo> result;
    };
    WholeMemoReading reading_;
    // Reads no longer wanted, left to end on their own.
    std::vector<std::future<WholeMemo>> abandoned_;
    QToolButton* btnCamera_ = nullptr;
    QToolButton* btnPrint_ = nullptr;
    QToolButton* btnDelete_ = nullptr;
};

struct SheetColumn::Places {
    struct Place {
        QString path;
        QString text;
        int anchor = 0;
        int cursor = 0;
        int scroll = 0;
    };
    std::array<Place, 3> sheets;
};

} // namespace window
