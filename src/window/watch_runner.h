#pragma once
// Runs the change watch: once a second it settles with the user what other
// programs did to the memo folder and to the memo being edited, and shows
// the result; a moment after typing stops it saves the sheets.

#include "window/window_state.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <optional>

class QTimer;
class QWidget;

namespace window {

class Pager;
class SheetColumn;

class WatchRunner final : public QObject {
    Q_OBJECT
public:
    WatchRunner(WindowState& state, Questions& questions, SheetColumn& column, Pager& pager,
                QWidget* window);

    void start();
    void stop();
    // Starts the watch again where the window wants it running.
    void resume();
    // Stops the watch for a step; it runs again when the step ends, whatever
    // its outcome, if it ran before (or always, when `restart`).
    class Pause {
    public:
        explicit Pause(WatchRunner& runner, bool restart = false);
        ~Pause();
        // The window is going: nothing starts the watch again.
        void keepStopped() { restart_ = false; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        WatchRunner& runner_;
        bool restart_;
    };

    // One run. `savingOffset`: the sheet whose save found its file changed
    // (the run asks about that sheet); otherwise the current sheet is
    // examined. False when the run was put off or a save failed.
    bool run(std::optional<int> savingOffset = std::nullopt);
    // A save found the file changed behind the sheet's edits.
    bool saveOverOutsideChange(int offset);
    // Scans the memo folder into the list with settled creation times; the new pageCount.
    int relist();
    // Lists the whole folder when start-up listed only the newest memos, as a
    // reload would, and shows the result. Runs after the first paint, or
    // before anything that needs the list first; once.
    void listWhole();
    // Typing goes on: the idle save waits for a pause.
    void edited();

private:
    void tick();
    void idleSave();
    // The watch's saves before a rescan: every modified sheet, asking first
    // about any whose file changed unseen; `examined`'s edits are dropped
    // when `discardExamined`, and written unasked when `examinedSettled`.
    bool saveBeforeRescan(int examined, bool examinedSettled, bool discardExamined);
    // `countListed`: the folder check takes the new count as seen.
    void reload(bool countListed = true);
    // Keeps the newest memos of a list that matched the folder, as it stood
    // before `listedAtSeconds`, for the next start.
    void recordNewest(const filetimes::PathStamp& folderBefore, std::int64_t listedAtSeconds);
    // At the session's end nobody can answer: the edits become a new memo.
    bool saveAsNewMemo(int offset);

    WindowState& state_;
    Questions& questions_;
    SheetColumn& column_;
    Pager& pager_;
    QWidget* window_;
    // A run could not save a sheet; it waits for a save of the user's.
    bool unsavedInRun_ = false;
    // The folder as the last relist found it before listing, and when.
    std::optional<filetimes::PathStamp> listedFolder_;
    std::int64_t listedAtSeconds_ = 0;
    // The newest memos' record as this session last found or wrote it.
    QByteArray keptRecord_;
    QTimer* timFileCheck_ = nullptr;
    QTimer* timIdleSave_ = nullptr;
};

} // namespace window
