#pragma once
// The main window: owns the running state and reads like the program's steps.

#include "app/info_record.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/known_folders.h"
#include "platform/prompter.h"
#include "store/memo_list.h"
#include "view/sheet_layout.h"

#include <QSet>
#include <QWidget>
#include <array>
#include <memory>

class InstanceGuard;
class PlatformServices;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QFrame;
class QKeyEvent;
class QWheelEvent;
class SheetEdit;
class SettingsPanel;
class ShadowShape;

struct MainWindowDeps {
    Prompter* prompter = nullptr;
    const Clock* clock = nullptr;
    PlatformServices* platform = nullptr;
    FileOps* fileOps = nullptr;
    AppFolders folders;
    bool manualStart = true;
    // Tests run without a tray host; the real program asks the system.
    bool (*trayAvailable)() = nullptr;
};

class TfrmPirupoMemo final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPirupoMemo(const MainWindowDeps& deps, QWidget* parent = nullptr);
    ~TfrmPirupoMemo() override;

    enum class StartOutcome { Running, Terminate, Failed };
    // Window creation: settings, folder check, scan, launch decision.
    StartOutcome FormCreate();

    void bringToFront();
    // The tray menu's exit: a real exit whatever the tray setting.
    void Close1Click();
    // Log-off, shutdown, SIGTERM: save like a close request, then end.
    void saveForShutdown();
    // An exception reached the event loop.
    void onAppException();

    // Read-only view of the running state, for the tests and the snap window.
    const Settings& settings() const { return settings_; }
    int pageCount() const { return pageCount_; }
    int position() const { return position_; }
    int currentSlot() const { return currentSlot_; }
    const MemoList& memoList() const { return memoList_; }
    const AppFolders& folders() const { return deps_.folders; }
    bool trayIconVisible() const;

    // The sheet operations other parts of the program call.
    void layoutSheets();
    void placeSheetButtons();
    void updateSheetVisibility(int pageCount, int position);
    void showPageNumber(int n);
    void loadSheets(int pageCount, int position);
    // False when the sheet was modified and could not be written (it stays modified).
    bool saveSheet(int offset);
    // False when the blank sheet's text could not be made into a memo file.
    bool startNewMemo(int offset);
    void btnDeleteClick();
    bool saveSettings();
    void applyPanelSettings();
    // False when the program must end (the memo folder cannot be made).
    bool settingsToPanel();
    void setTrayIcon(bool on);
    void setAlwaysOnTop(bool on);
    void cmdSetClick();
    void cmdOkClick();
    void cmdCancelClick();
    void lockMainControls(bool lock);
    void showInfoLabel();
    void openIme(QWidget* sheet);
    bool settingsPanelOpen() const { return settingsOpen_; }
    void changePage(int newPosition, int oldPosition);
    void btnPrevClick();
    void btnNextClick();
    // Frames of the last page-change animation, kept for inspection.
    int animationFramesShown() const { return animationFrames_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setUpFontsAndCaptions();
    void FormShow();
    bool FormClose();
    void rescanMemoFolder();
    void setSliderRange(int maximum, int value);
    void sheetTextChanged(int offset);
    void sheetFocusIn(int offset);
    void sheetFocusOut(int offset);
    void setSheetColours(int offset, const QColor& memo, const QColor& shadow);
    void playDeleteAnimation();
    void barPosiChange();
    void playScrollAnimation(int newPosition, int oldPosition);
    void neighbourClicked(int clickedSlot);
    // `under`: the control the wheel event was delivered to (under the cursor).
    void handleWheel(QWheelEvent* event, QWidget* under);
    void FormKeyDown(QKeyEvent* event);
    // Reads a written memo's times into its entry and shows them on its sheet.
    void refreshDateLabel(int offset, MemoEntry& entry);
    void reportUnsavedSheet(const QString& path, const QString& detail);
    QString blankOrPath(int entry) const;
    SheetEdit* sheet(int offset) const { return mem_[static_cast<size_t>(slotIndex(offset))]; }
    // The design's geometry counts the outer window, frame included; these are
    // the frame sizes it assumes, so the sheets sit where the design puts them
    // whatever decorations the window manager draws.
    static constexpr int designFrameExtraWidth = 8;
    static constexpr int designFrameExtraHeight = 27;
    int frameWidth() const;
    bool trayAvailable() const;
    // "エラーが発生しました。": the message before the program ends on an error.
    void reportAppError();
    Answer prompt(Prompt id, PromptText text);

    MainWindowDeps deps_;
    std::unique_ptr<InstanceGuard> guard_;

    Settings settings_;
    Settings savedSettings_;
    InfoRecord info_;
    QString settingsFile_;

    MemoList memoList_;
    MemoFolderCheck folderCheck_;
    int pageCount_ = 1;
    int position_ = 1;
    int currentSlot_ = 0;
    int focusedSlot_ = 99;
    std::array<bool, 3> modified_{};   // M1, 0, P1
    SheetLayout layout_{};

    bool startupPending_ = true;
    bool appReady_ = false;
    bool viewReady_ = false;
    bool exitRequested_ = false;
    bool settingsOpen_ = false;
    bool loadingSheets_ = false;
    bool closing_ = false;
    bool reportingSaveFailure_ = false;
    bool sliderFocused_ = false;
    bool inPageChange_ = false;
    bool pendingPageChange_ = false;
    int wheelRemainder_ = 0;
    int animationFrames_ = 0;
    bool forwardingWheel_ = false;
    bool inFormShow_ = false;
    bool newMemoFailed_ = false;
    QSet<QString> reportedUnreadable_;

    std::array<SheetEdit*, slotCount> mem_{};
    std::array<ShadowShape*, slotCount> shp_{};
    std::array<QLabel*, slotCount> labDate_{};
    QLabel* labPage_ = nullptr;
    QToolButton* btnCamera_ = nullptr;
    QToolButton* btnPrint_ = nullptr;
    QToolButton* btnDelete_ = nullptr;
    QSlider* barPosi_ = nullptr;
    QToolButton* btnPrev_ = nullptr;
    QToolButton* btnNext_ = nullptr;
    QLineEdit* edtSearch_ = nullptr;
    QToolButton* btnSchPrev_ = nullptr;
    QToolButton* btnSchNext_ = nullptr;
    QPushButton* cmdSet_ = nullptr;
    QFrame* pnlAdd_ = nullptr;
    SettingsPanel* pnlSet_ = nullptr;
    QLabel* labAdd_ = nullptr;
    QTimer* timFileCheck_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* popMenu_ = nullptr;

public:
    // The first instance's guard lives as long as the window.
    void adoptInstanceGuard(std::unique_ptr<InstanceGuard> guard);
};
