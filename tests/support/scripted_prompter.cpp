/*
 * Answers questions from a queue of expected prompts, in order, recording each question asked and
 * running the whileAsking hook first; the destructor verifies when expectations were added since
 * the last verify.
 */
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

using platform::Answer;
using platform::Prompt;
using platform::PromptText;

ScriptedPrompter::~ScriptedPrompter()
{
    if (!verified_)
        verify();
}

ScriptedPrompter& ScriptedPrompter::expect(Prompt id, Answer answer)
{
    script_.append({id, answer});
    // A new expectation makes an earlier verify stale, so the destructor checks again.
    verified_ = false;
    return *this;
}

Answer ScriptedPrompter::ask(Prompt id, const PromptText& what)
{
    asked_.append({id, what});
    if (whileAsking_)
        whileAsking_(id);
    if (script_.isEmpty()) {
        ADD_FAILURE() << "unexpected question " << static_cast<int>(id) << ": "
                      << what.text.toStdString();
        // An unscripted question fails the test and is answered with Cancel.
        return Answer::Cancel;
    }
    // The scripted answer is returned even when the id does not match; the mismatch only records a
    // failure.
    const auto [expected, answer] = script_.takeFirst();
    EXPECT_EQ(static_cast<int>(expected), static_cast<int>(id))
        << "asked instead: " << what.text.toStdString();
    return answer;
}

void ScriptedPrompter::verify()
{
    verified_ = true;
    // The message, including script_.first(), is only built when the check fails, so an empty
    // script is never read.
    EXPECT_TRUE(script_.isEmpty()) << script_.size() << " expected question(s) never asked, first "
                                   << static_cast<int>(script_.first().first);
}
