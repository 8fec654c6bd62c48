#pragma once
// What a print request says before its dialog, from what the printer service
// reports.

#include "platform/prompter.h"

#include <optional>

namespace output {

struct PrintStart {
    std::optional<platform::Prompt> message; // shown first, when set
    bool openDialog = false;       // then the print dialog
};

// No printer: say so and stop. Printers but no default one: warn, then open
// the dialog, where the user picks one. Otherwise straight to the dialog.
PrintStart printStart(bool printerInstalled, bool defaultPrinterSet);

} // namespace output
