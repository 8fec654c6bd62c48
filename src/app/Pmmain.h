#pragma once
// The main window: owns the running state and reads like the program's steps.
// What the steps decide lives in the model types it holds (SheetStack, the
// wheel router, the close decision, the settings mapping).

#include "app/info_record.h"
#include "app/messages.h"
#include "app/settings_panel_state.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/known_folders.h"
#include "platform/prompter.h"
#include "platform/window_frame.h"
#include "store/change_watch.h"
#include "store/rescued_memos.h"
#include "store/folder_prescan.h"
#include "view/sheet_layout.h"
#include "view/sheet_stack.h"
#include "view/wheel_routing.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class InstanceGuard;
class PlatformServices;
class QFrame;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSystemTrayIcon;
class QTimer;
class QToolButton;
class QWheelEvent;
class SearchBox;
class SettingsPanel;
class TfrmCamera;
namespace advert { class AdvertBanner; }
class ShadowShape;
class SheetEdit;
class SheetFiller;

struct MainWindowDeps {
    Prompter* prompter = nullptr;
    const Clock* clock = nullptr;
    PlatformServices* platform = nullptr;
    FileOps* fileOps = nullptr;
    AppFolders folders;
    bool manualStart = true;
    // Tests run without a tray host; the real program asks the system.
    bool (*trayAvailable)() = nullptr;
    // Where the print module may lie, each ending with '/'.
    QStringList printModuleFolders;
};

class TfrmPirupoMemo final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPirupoMemo(const MainWindowDeps& deps, QWidget* parent = nullptr);
    ~TfrmPirupoMemo() override;

    enum class StartOutcome { Running, Terminate, Failed };
    // Window creation: settings, folder check, scan, launch decision.
    StartOutcome FormCreate();
    // The first instance's guard lives as long as the window.
    void adoptInstanceGuard(std::unique_ptr<InstanceGuard> guard);

    void bringToFront();
    // The tray menu's exit: a real exit whatever the tray setting.
    void Close1Click();
    // Log-off, shutdown, SIGTERM: save like a close request, then end.
    void saveForShutdown();
    // An exception reached the event loop.
    void onAppException();

    // Read-only view of the running state.
    const Settings& settings() const { return settings_; }
    int pageCount() const { return stack_.pageCount(); }
    int position() const { return stack_.position(); }
    int currentSlot() const { return stack_.currentSlot(); }
    bool trayIconVisible() const;
    bool settingsPanelOpen() const { return settingsOpen_; }
    // Frames of the last page-change animation, kept for inspection.
    int animationFramesShown() const { return animationFrames_; }

    void loadSheets(int pageCount, int position);
    // False when the sheet was modified and could not be written (it stays
    // modified). A file another program changed since it was last seen is
    // never written over unasked: the change watch runs and asks first.
    bool saveSheet(int offset);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // controls.cpp
    void buildControls();
    void setUpFontsAndCaptions();
    int frameWidth() const;
    Answer prompt(Prompt id, const QStringList& args = {});
    Answer ask(Prompt id, const PromptText& text);

    // shell.cpp
    void FormShow();
    bool FormClose();
    void rescanMemoFolder();
    // Scans the memo folder into the list with settled creation times; the new pageCount.
    int relistMemoFolder();
    void setSliderRange(int maximum, int value);
    bool trayAvailable() const;
    // "エラーが発生しました。": the message before the program ends on an error.
    void reportAppError();
    void setTrayIcon(bool on);
    void setAlwaysOnTop(bool on);

    // settings_actions.cpp
    void applyPanelSettings();
    bool saveSettings();
    // False when the program must end (the memo folder cannot be made).
    bool settingsToPanel();
    void cmdSetClick();
    void cmdOkClick();
    void cmdCancelClick();
    void closeSettingsPanel();
    void lockMainControls(bool lock);
    // The settings panel is built the first time it opens; until then its
    // controls' values live here.
    SettingsPanel* settingsPanel();
    SettingsPanelState panelState() const;
    void showPanelState(const SettingsPanelState& state);
    void showInfoLabel();
    void openIme(QWidget* sheet);

    // sheets.cpp
    void layoutSheets();
    void placeSheetButtons();
    void updateSheetVisibility(int pageCount, int position);
    void showPageNumber(int n);
    void sheetTextChanged(int offset);
    void sheetFocusIn(int offset);
    void sheetFocusOut(int offset);
    void sheetWindowLeft(int offset);
    // A key reached a guarded sheet: the user may convert its memo and go on.
    void sheetEditRefused(int offset);
    // Sets a loaded sheet's read-only state from what was read; paths whose
    // bytes a save would change are added to `atRisk` the first time only.
    void guardSheet(int offset, const QString& path, bool truncated, bool unchanged,
                    bool report, QStringList& atRisk);
    // A sheet whose file cannot be written keeps its text in the data folder
    // (one copy per memo, `memoPath` empty for the blank sheet) and says where
    // once; true when the text is safe there, so the user may page away or close.
    bool keepElsewhere(int offset, const QString& memoPath, const QString& where,
                       const QString& detail);
    // The rest of a huge memo whose head the sheet shows, put in slice by
    // slice; the sheet is whole (and may be saved) once sheetFilled() ran.
    void loadWholeMemo(int offset);
    void sheetFilled(int offset);
    // A memo too large to take whole stays a read-only head; said once.
    void sayTooLarge(const QString& path);
    void setSheetColours(int offset, const QColor& memo, const QColor& shadow);
    // Reads a written memo's times into its entry and shows them on its sheet.
    void refreshDateLabel(int offset, MemoEntry& entry);
    void reportUnsavedSheet(Prompt id, const QStringList& args);
    // Writes a modified, listed sheet to its file without looking at the file first.
    bool writeSheet(int offset);
    // Saves the text typed on the blank sheet (making its memo file).
    bool saveBlankSheet(int offset);

    // paging.cpp
    void barPosiChange();
    void changePage(int newPosition, int oldPosition);
    void btnPrevClick();
    void btnNextClick();
    void playScrollAnimation(int newPosition, int oldPosition);
    void neighbourClicked(int clickedSlot);
    // `under`: the control the wheel event was delivered to (under the cursor).
    void handleWheel(QWheelEvent* event, QWidget* under);
    void FormKeyDown(QKeyEvent* event);

    // search.cpp
    // One search command: +1 forwards, -1 backwards.
    void searchMemos(int direction);
    void placeSearchBox();

    // output.cpp
    void btnCameraClick();
    void btnPrintClick();

    // advert.cpp
    void buildAdvert();
    void pnlAddClick();
    void labInfoClick();

    // watch.cpp
    void timFileCheckTimer();
    // One run of the change watch. `savingOffset`: the sheet whose save found
    // its file changed (the run asks about that sheet); otherwise the current
    // sheet is examined. False when the run was put off or a save failed.
    bool checkMemoFiles(std::optional<int> savingOffset = std::nullopt);
    // The watch's saves before a rescan: every modified sheet, asking first
    // about any whose file changed unseen; `examined`'s edits are dropped
    // when `discardExamined`, and written unasked when `examinedSettled`.
    bool saveBeforeRescan(int examined, bool examinedSettled, bool discardExamined);
    // A save found the file changed behind the sheet's edits.
    bool saveOverOutsideChange(int offset);
    // At the session's end nobody can answer: the edits become a new memo.
    bool saveAsNewMemo(int offset);
    // A sheet's edits are saved a moment after the typing stops.
    void timIdleSaveTimer();

    // memos.cpp
    // False when the blank sheet's text could neither be made into a memo file
    // nor kept safe elsewhere.
    bool startNewMemo(int offset);
    void btnDeleteClick();
    void playDeleteAnimation(int slot);

    SheetEdit* sheet(int offset) const { return mem_[static_cast<size_t>(slotIndex(offset))]; }
    int sheetCount() const;

    MainWindowDeps deps_;
    std::unique_ptr<InstanceGuard> guard_;

    Settings settings_;
    Settings savedSettings_;
    InfoRecord info_;
    QString settingsFile_;

    SheetStack stack_;
    rescued::Ledger rescuedCopies_;
    changewatch::ChangeWatch watch_;
    // Fills stack_'s memo list and watch_'s creation index while the controls
    // are built; after both, so that it ends first.
    FolderPrescan prescan_;
    QString creationIndexFile_;
    bool watchRunning_ = false;
    // A run could not save a sheet; it waits for a save of the user's.
    bool unsavedInRun_ = false;
    SheetLayout layout_{};
    PageChangeGate pageGate_;
    WheelRouter wheel_;

    // Start-up runs, then the program is ready, then the window has shown.
    enum class Phase { Starting, Ready, Shown };
    Phase phase_ = Phase::Starting;
    // Why the program is ending, if it is: the tray's exit (or a failed
    // settings file), or the session's end, which nothing may hold up.
    enum class Ending { No, ExitRequested, ShuttingDown };
    Ending ending_ = Ending::No;
    bool settingsOpen_ = false;
    QPointer<QWidget> focusBeforePanel_;

    // Guards against re-entry while a step's own widgets report back.
    bool loadingSheets_ = false;
    bool reportingSaveFailure_ = false;
    bool forwardingWheel_ = false;
    bool inFormShow_ = false;
    // The advert download waits for the window's next paint.
    bool advertAfterPaint_ = false;
    // The blank sheet's memo file could not be made; the next save point retries.
    bool newMemoFailed_ = false;
    // Questions on screen; nothing saves behind them on its own.
    int questionsOpen_ = 0;
    SaidOncePerFile said_;
    int animationFrames_ = 0;

    std::array<SheetEdit*, slotCount> mem_{};
    SheetFiller* filler_ = nullptr;
    std::array<ShadowShape*, slotCount> shp_{};
    std::array<QLabel*, slotCount> labDate_{};
    QLabel* labPage_ = nullptr;
    QToolButton* btnCamera_ = nullptr;
    QToolButton* btnPrint_ = nullptr;
    QToolButton* btnDelete_ = nullptr;
    QSlider* barPosi_ = nullptr;
    QToolButton* btnPrev_ = nullptr;
    QToolButton* btnNext_ = nullptr;
    SearchBox* edtSearch_ = nullptr;
    QToolButton* btnSchPrev_ = nullptr;
    QToolButton* btnSchNext_ = nullptr;
    QPushButton* cmdSet_ = nullptr;
    QFrame* pnlAdd_ = nullptr;
    SettingsPanel* pnlSet_ = nullptr;
    SettingsPanelState panelState_;
    QLabel* labAdd_ = nullptr;
    QTimer* timFileCheck_ = nullptr;
    QTimer* timIdleSave_ = nullptr;
    advert::AdvertBanner* advert_ = nullptr;
    // The snap-memo window lives as long as this one, shown or not.
    std::unique_ptr<TfrmCamera> frmCamera_;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QTimer* trayWatch_ = nullptr;   // waits for a tray that is not there yet
    QMenu* popMenu_ = nullptr;
};
