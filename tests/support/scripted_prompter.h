#pragma once
// Answers the program's questions from a script; a question the script did not
// expect, or answers left over, fail the test.

#include "platform/prompter.h"

#include <QList>
#include <functional>
#include <utility>

class ScriptedPrompter final : public platform::Prompter {
public:
    ~ScriptedPrompter() override;
    ScriptedPrompter& expect(platform::Prompt id, platform::Answer answer = platform::Answer::Ok);
    platform::Answer ask(platform::Prompt id, const platform::PromptText& what) override;

    const QList<std::pair<platform::Prompt, platform::PromptText>>& asked() const { return asked_; }
    bool done() const { return script_.isEmpty(); }
    // Fails the current test when expected questions were never asked.
    void verify();
    // Runs while a question is on screen, as the events a real dialog's loop delivers would.
    void whileAsking(std::function<void(platform::Prompt)> f) { whileAsking_ = std::move(f); }

private:
    QList<std::pair<platform::Prompt, platform::Answer>> script_;
    QList<std::pair<platform::Prompt, platform::PromptText>> asked_;
    bool verified_ = false;
    std::function<void(platform::Prompt)> whileAsking_;
};
