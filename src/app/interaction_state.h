#pragma once
// What the main window is in the middle of, and what becomes of an action that
// arrives meanwhile: it runs now, runs once after the open question closes, or
// is dropped. Questions run nested event loops, so timers, focus changes and
// re-delivered keys reach the window while one of its steps is half done; every
// such arrival is decided here, in one table.

#include <array>
#include <optional>
#include <vector>

namespace interaction {

// Steps that can be under way; several at once (a save inside a page change).
enum class Step {
    PageChange,
    WatchRun,
    Search,
    Save,
    Loading,        // sheets are being filled: their text changes are not edits
    Showing,        // the window applies its settings as it shows
    Question,       // one of the program's questions or messages is on screen
    Settings,       // the settings panel is open
    Closing,        // the close steps are running
    ShuttingDown,   // the session ends: nobody can answer a question
};
inline constexpr int stepCount = static_cast<int>(Step::ShuttingDown) + 1;

enum class Action {
    UserPaging,   // slider, buttons, wheel, keys, neighbour clicks
    SearchKey,    // Enter, F3, Shift+F3, the search buttons
    SavePoint,    // the window lost the focus, a sheet left it, Ctrl+S
    WatchTick,
    IdleSave,
    Delete,
    Close,
};

enum class Verdict { RunNow, RunAfter, Drop };

struct Decision {
    Verdict verdict = Verdict::RunNow;
    // The step that put the action off or dropped it.
    std::optional<Step> because;
};

class InteractionState {
public:
    void begin(Step s) { ++count(s); }
    void end(Step s);
    bool running(Step s) const { return counts_[index(s)] > 0; }
    // Nothing of the window's own is under way (closing and the settings
    // panel are states, not steps).
    bool busy() const;

    Decision decide(Action a) const;

    // An action put off until the question closes; the same action put off
    // twice runs once, with the later argument (a page target, a direction).
    void defer(Action a, int argument = 0);
    // The actions that may run now, in the order they came, taken off the list.
    struct Pending {
        Action action;
        int argument;
    };
    std::vector<Pending> takeDue();

    // Marks a step for the life of a scope.
    class Scope {
    public:
        Scope(InteractionState& state, Step s) : state_(state), step_(s) { state_.begin(s); }
        ~Scope() { state_.end(step_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        InteractionState& state_;
        Step step_;
    };

private:
    static size_t index(Step s) { return static_cast<size_t>(s); }
    int& count(Step s) { return counts_[index(s)]; }

    std::array<int, stepCount> counts_{};
    std::vector<Pending> pending_;
};

} // namespace interaction
