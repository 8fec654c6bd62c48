/*
 * Table-driven tests check how InteractionState decides on an action. Each case begins a set of
 * steps, then compares decide's verdict (run now, run after, or drop) and the step named as the
 * cause. Further tests check three things: begin and end nest like a counter; deferred actions
 * come out of takeDue only once every step holding them back has ended, with a repeated action
 * kept once at its latest argument; and starting Closing throws away whatever was deferred.
 */
#include "app/interaction_state.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace interaction;

namespace {

struct Case {
    const char* name;
    // Steps are begun in this order before the decision is asked for.
    std::initializer_list<Step> running;
    Action action;
    Verdict verdict;
    // This is the step expected to be blamed. It is none when the action runs now.
    std::optional<Step> because;
};

class InteractionTable : public ::testing::TestWithParam<Case> {};

TEST_P(InteractionTable, DecidesByWhatIsRunning)
{
    const Case& c = GetParam();
    InteractionState state;
    // The set of running steps matters, not just one of them. ClosingBeforeQuestion blames Closing
    // even though a Question is running, and ShutdownSavePoint runs now despite a Question.
    for (Step s : c.running)
        state.begin(s);
    const Decision d = state.decide(c.action);
    EXPECT_EQ(d.verdict, c.verdict);
    EXPECT_EQ(d.because, c.because);
}

// Short aliases keep each table row readable.
constexpr auto Now = Verdict::RunNow;
constexpr auto After = Verdict::RunAfter;
constexpr auto Drop = Verdict::Drop;
constexpr std::optional<Step> none;

// Rows are grouped by what is running: nothing, a question, an ordinary step, the settings panel,
// and the closing or shutdown steps.
const Case cases[] = {
    // Idle: everything runs.
    {"IdlePaging", {}, Action::UserPaging, Now, none},
    {"IdleTick", {}, Action::WatchTick, Now, none},
    {"IdleIdleSave", {}, Action::IdleSave, Now, none},
    {"IdleDelete", {}, Action::Delete, Now, none},
    // A question on screen: what the user asked for waits for the answer.
    {"QuestionPaging", {Step::Question}, Action::UserPaging, After, Step::Question},
    {"QuestionSearchKey", {Step::Question}, Action::SearchKey, After, Step::Question},
    {"QuestionIdleSave", {Step::Question}, Action::IdleSave, After, Step::Question},
    {"QuestionIdleSaveOutsideWatch", {Step::Question, Step::Save}, Action::IdleSave, After,
     Step::Question},
    {"QuestionFocusSave", {Step::Question}, Action::SavePoint, Drop, Step::Question},
    {"QuestionTick", {Step::Question}, Action::WatchTick, Drop, Step::Question},
    {"QuestionInsideWatchRun", {Step::WatchRun, Step::Question}, Action::UserPaging, After,
     Step::Question},
    // A step under way: settled right after it; ticks wait for the next one.
    {"PageChangePaging", {Step::PageChange}, Action::UserPaging, After, Step::PageChange},
    {"PageChangeTick", {Step::PageChange}, Action::WatchTick, Drop, Step::PageChange},
    {"PageChangeSavePoint", {Step::PageChange}, Action::SavePoint, Now, none},
    {"WatchRunTick", {Step::WatchRun}, Action::WatchTick, Drop, Step::WatchRun},
    {"WatchRunIdleSave", {Step::WatchRun}, Action::IdleSave, After, Step::WatchRun},
    {"LoadingIdleSave", {Step::Loading}, Action::IdleSave, After, Step::Loading},
    {"SearchSearchKey", {Step::Search}, Action::SearchKey, After, Step::Search},
    {"SaveDelete", {Step::Save}, Action::Delete, After, Step::Save},
    // The settings panel locks the controls.
    {"SettingsPaging", {Step::Settings}, Action::UserPaging, Drop, Step::Settings},
    {"SettingsTick", {Step::Settings}, Action::WatchTick, Drop, Step::Settings},
    {"SettingsIdleSave", {Step::Settings}, Action::IdleSave, After, Step::Settings},
    {"SettingsClose", {Step::Settings}, Action::Close, Now, none},
    // The end: closing saves, the session's end saves and nothing else.
    {"ClosingSavePoint", {Step::Closing}, Action::SavePoint, Now, none},
    {"ClosingTick", {Step::Closing}, Action::WatchTick, Drop, Step::Closing},
    {"ClosingClose", {Step::Closing}, Action::Close, Drop, Step::Closing},
    {"ClosingBeforeQuestion", {Step::Closing, Step::Question}, Action::UserPaging, Drop,
     Step::Closing},
    {"ShutdownSavePoint", {Step::ShuttingDown, Step::Question}, Action::SavePoint, Now, none},
    {"ShutdownIdleSave", {Step::ShuttingDown}, Action::IdleSave, Drop, Step::ShuttingDown},
    {"ShutdownPaging", {Step::ShuttingDown}, Action::UserPaging, Drop, Step::ShuttingDown},
};

INSTANTIATE_TEST_SUITE_P(Cases, InteractionTable, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

// Worked through: two begins and one end leave one Question running. A second end brings it to
// zero, and the third end stays at zero, so a single begin makes it run again.
TEST(InteractionState, StepsNestAndEnd)
{
    InteractionState state;
    state.begin(Step::Question);
    state.begin(Step::Question);
    state.end(Step::Question);
    EXPECT_TRUE(state.running(Step::Question));
    state.end(Step::Question);
    state.end(Step::Question);   // an unmatched end never goes below nothing
    EXPECT_FALSE(state.running(Step::Question));
    state.begin(Step::Question);
    EXPECT_TRUE(state.running(Step::Question));
}

TEST(InteractionState, PutOffActionRunsOnceAfterTheQuestion)
{
    InteractionState state;
    {
        // The Scope begins Question here and ends it at the closing brace.
        InteractionState::Scope question(state, Step::Question);
        state.defer(Action::UserPaging, 4);
        state.defer(Action::SearchKey, -1);
        // This replaces the earlier UserPaging and moves it behind SearchKey, which is why
        // SearchKey comes out first.
        state.defer(Action::UserPaging, 5);   // the later target wins, once
        EXPECT_TRUE(state.takeDue().empty());
    }
    const auto due = state.takeDue();
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].action, Action::SearchKey);
    EXPECT_EQ(due[0].argument, -1);
    EXPECT_EQ(due[1].action, Action::UserPaging);
    EXPECT_EQ(due[1].argument, 5);
    EXPECT_TRUE(state.takeDue().empty()) << "never twice";
}

TEST(InteractionState, PutOffActionWaitsForTheStepAroundTheQuestion)
{
    InteractionState state;
    // Deferred while PageChange runs, so nothing is due until that step ends.
    state.begin(Step::PageChange);
    state.defer(Action::UserPaging, 3);
    EXPECT_TRUE(state.takeDue().empty());
    state.end(Step::PageChange);
    ASSERT_EQ(state.takeDue().size(), 1u);
}

TEST(InteractionState, NothingPutOffRunsBehindTheEnd)
{
    InteractionState state;
    state.defer(Action::UserPaging, 3);
    // The action was deferred while idle, but takeDue was never called before Closing began.
    // Closing then discards it for good.
    state.begin(Step::Closing);
    EXPECT_TRUE(state.takeDue().empty());
    state.end(Step::Closing);
    EXPECT_TRUE(state.takeDue().empty()) << "dropped, not kept for later";
}

} // namespace
