// What the print module exports: the print functions, behind one C entry.
#include "output/print_module.h"
#include "output/print_sheet.h"

using output::PrintFunctions;
using output::hasDefaultPrinter;
using output::hasPrinter;
using output::printWithDialog;

namespace {

bool printModally(QWidget* parent, const QStringList& lines, const QFont& face, int points)
{
    return printWithDialog(parent, lines, face, points);
}

} // namespace

extern "C" Q_DECL_EXPORT const PrintFunctions* pirupomemoPrintFunctions()
{
    static const PrintFunctions functions{&hasPrinter, &hasDefaultPrinter, &printModally};
    return &functions;
}
