#pragma once
#include "platform/prompter.h"

class QWidget;

namespace platform {

// Asks the user with a QMessageBox owned by the given window.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    Answer ask(Prompt id, const PromptText& what) override;

private:
    QWidget* owner_;
};

} // namespace platform
