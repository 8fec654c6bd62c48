#pragma once
// The program's messages: text, caption, buttons and icon of every question
// and report, by what it asks.

#include "platform/prompter.h"

#include <QStringList>

// `args` fill %1, %2, ... of the text in order.
PromptText messageFor(Prompt id, const QStringList& args = {});

// The caption a new-memo refusal takes when the lower sheet (P1) was typed on.
PromptText lowerSheetVariant(PromptText text);
