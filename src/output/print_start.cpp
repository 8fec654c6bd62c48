/*
 * Chooses the message shown before printing and whether the dialog opens next, from what the
 * printer service reports.
 */
#include "output/print_start.h"

using platform::Prompt;

namespace output {

PrintStart printStart(bool printerInstalled, bool defaultPrinterSet)
{
    if (!printerInstalled)
        return {Prompt::NoPrinter, false};
    if (!defaultPrinterSet)
        return {Prompt::NoDefaultPrinter, true};
    return {std::nullopt, true};
}

} // namespace output
