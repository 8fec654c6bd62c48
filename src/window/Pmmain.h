#pragma once
// The main window: creates, shows and closes the program's window and wires
// its owners together. What the steps do lives in the owners (the sheet
// column, paging, the change watch, the tray and window options, the search
// bar); what they decide lives in the core's model types.

#include "app/info_record.h"
#include "store/folder_prescan.h"
#include "window/window_state.h"

#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
namespace advert { class AdvertBanner; }
namespace output { class TfrmCamera; }
namespace platform { class InstanceGuard; }

namespace window {

class Pager;
class SearchBar;
class SettingsHost;
class SheetColumn;
class TrayOptions;
class WatchRunner;

class TfrmPirupoMemo final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPirupoMemo(const MainWindowDeps& deps, QWidget* parent = nullptr);
    ~TfrmPirupoMemo() override;

    enum class StartOutcome { Running, Terminate, Failed };
    // Window creation: settings, folder check, scan, launch decision.
    StartOutcome FormCreate();
    // The first instance's guard lives as long as the window.
    void adoptInstanceGuard(std::unique_ptr<platform::InstanceGuard> guard);

    void bringToFront();
    // The tray menu's exit: a real exit whatever the tray setting.
    void Close1Click();
    // Log-off, shutdown, SIGTERM: save like a close request, then end.
    void saveForShutdown();
    // An exception reached the event loop.
    void onAppException();

    // Called once the window's first paint is on screen.
    std::function<void()> firstPainted;

    // Read-only view of the running state.
    const app::Settings& settings() const { return state_.settings; }
    int pageCount() const { return state_.stack.pageCount(); }
    int position() const { return state_.stack.position(); }
    int currentSlot() const { return state_.stack.currentSlot(); }
    bool trayIconVisible() const;
    bool settingsPanelOpen() const { return state_.settingsOpen(); }
    // Frames of the last page-change animation, kept for inspection.
    int animationFramesShown() const;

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
    // main_window.cpp
    void buildControls();
    void setUpFontsAndCaptions();
    int frameWidth() const;
    void FormShow();
    bool FormClose();
    // The current sheet or the stack moved: the counter and the buttons follow.
    void showCurrent();
    // What waited for a question's answer or a step's end.
    void runPutOff();
    // Keys the window sees before its controls; true when it used the key up.
    bool FormKeyDown(QKeyEvent* event);
    // "エラーが発生しました。", naming the file it is about when there is one.
    void reportAppError(const QString& file = {});
    // "Ctrl+S": the current sheet now.
    void saveCurrent();
    // pirupomemo --new: to the front, on the blank sheet, ready to type.
    void newMemoRequested();

    // Writes info.dat from the settings in force and the window's place.
    bool saveSettings();

    // memos.cpp
    void btnDeleteClick();

    // output.cpp
    void btnCameraClick();
    void btnPrintClick();
    void buildAdvert();
    void pnlAddClick();
    void labInfoClick();

    WindowState state_;
    Questions questions_;
    std::unique_ptr<platform::InstanceGuard> guard_;
    app::InfoRecord info_;
    QString settingsFile_;
    // Lists the memo folder for the stack's memo list and the watch's creation
    // index while the controls are built; the program's own, started before
    // Qt, when it has one.
    store::FolderPrescan ownPrescan_;
    store::FolderPrescan* prescan_ = nullptr;
    // The tray's exit (or a failed settings file) asked for a real end.
    bool exitRequested_ = false;
    // The advert download waits for the window's next paint.
    bool advertAfterPaint_ = false;

    SheetColumn* column_ = nullptr;
    Pager* pager_ = nullptr;
    WatchRunner* watcher_ = nullptr;
    TrayOptions* tray_ = nullptr;
    SearchBar* search_ = nullptr;
    SettingsHost* settingsHost_ = nullptr;
    QFrame* pnlAdd_ = nullptr;
    QLabel* labAdd_ = nullptr;
    advert::AdvertBanner* advert_ = nullptr;
    // The snap-memo window lives as long as this one, shown or not.
    std::unique_ptr<output::TfrmCamera> frmCamera_;
};

} // namespace window
