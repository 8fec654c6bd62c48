#pragma once
// The program's messages: text, caption, buttons and icon of every question
// and report, by what it asks.

#include "platform/prompter.h"

#include <QSet>
#include <QStringList>

#include <utility>

namespace app {

// `args` fill %1, %2, ... of the text in order.
platform::PromptText messageFor(platform::Prompt id, const QStringList& args = {});

// The caption a new-memo refusal takes when the lower sheet (P1) was typed on.
platform::PromptText lowerSheetVariant(platform::PromptText text);

// Reports about one file are made once a session, however often paging
// brings that file back.
class SaidOncePerFile {
public:
    // True the first time for this report and path.
    bool first(platform::Prompt id, const QString& path)
    {
        const auto key = std::make_pair(static_cast<int>(id), path);
        if (said_.contains(key))
            return false;
        said_.insert(key);
        return true;
    }

private:
    QSet<std::pair<int, QString>> said_;
};

} // namespace app
