#include "output/print_start.h"

PrintStart printStart(bool printerInstalled, bool defaultPrinterSet)
{
    if (!printerInstalled)
        return {Prompt::NoPrinter, false};
    if (!defaultPrinterSet)
        return {Prompt::NoDefaultPrinter, true};
    return {std::nullopt, true};
}
