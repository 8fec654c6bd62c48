#include "app/interaction_state.h"

#include <algorithm>

namespace interaction {

namespace {

Decision now() { return {Verdict::RunNow, std::nullopt}; }
Decision after(Step s) { return {Verdict::RunAfter, s}; }
Decision drop(Step s) { return {Verdict::Drop, s}; }

// The session's end: only the saves and the close that end it.
Decision whileShuttingDown(Action a)
{
    if (a == Action::SavePoint || a == Action::Close)
        return now();
    return drop(Step::ShuttingDown);
}

// The close steps save what they need; nothing else starts behind them.
Decision whileClosing(Action a)
{
    if (a == Action::SavePoint)
        return now();
    return drop(Step::Closing);
}

// A question's own step decides what to save; what the user asked for waits
// for the answer, and the watch looks again at its next tick.
Decision whileQuestion(Action a)
{
    switch (a) {
    case Action::SavePoint:
    case Action::WatchTick:
        return drop(Step::Question);
    default:
        return after(Step::Question);
    }
}

// The panel locks the window's controls; what they would do is not asked for.
Decision whileSettings(Action a)
{
    switch (a) {
    case Action::SavePoint:
    case Action::Close:
        return now();
    case Action::IdleSave:
        return after(Step::Settings);
    default:
        return drop(Step::Settings);
    }
}

// A step of the window's is under way with nothing on screen: it runs to its
// end first, and what came meanwhile is settled right after it.
Decision whileStep(Action a, Step s)
{
    switch (a) {
    case Action::SavePoint:
    case Action::Close:
        return now();
    case Action::WatchTick:
        return drop(s);
    default:
        return after(s);
    }
}

constexpr Step busySteps[] = {Step::PageChange, Step::WatchRun, Step::Search, Step::Save,
                              Step::Loading, Step::Showing};

} // namespace

void InteractionState::end(Step s)
{
    int& n = count(s);
    if (n > 0)
        --n;
}

bool InteractionState::busy() const
{
    return std::any_of(std::begin(busySteps), std::end(busySteps),
                       [this](Step s) { return running(s); });
}

Decision InteractionState::decide(Action a) const
{
    if (running(Step::ShuttingDown))
        return whileShuttingDown(a);
    if (running(Step::Closing))
        return whileClosing(a);
    if (running(Step::Question))
        return whileQuestion(a);
    if (running(Step::Settings))
        return whileSettings(a);
    for (Step s : busySteps) {
        if (running(s))
            return whileStep(a, s);
    }
    return now();
}

void InteractionState::defer(Action a, int argument)
{
    const auto same = std::find_if(pending_.begin(), pending_.end(),
                                   [a](const Pending& p) { return p.action == a; });
    if (same != pending_.end())
        pending_.erase(same);
    pending_.push_back({a, argument});
}

std::vector<InteractionState::Pending> InteractionState::takeDue()
{
    if (running(Step::Question) || busy() || pending_.empty())
        return {};
    std::vector<Pending> due;
    due.swap(pending_);
    if (running(Step::ShuttingDown) || running(Step::Closing))
        return {};   // nothing the user asked for runs behind the end
    return due;
}

} // namespace interaction
