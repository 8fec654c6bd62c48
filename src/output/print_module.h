#pragma once
// Printing lives in a module of its own, loaded the first time a sheet is
// printed: the toolkit's print library is large, and most sessions never print.

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace output {

struct PrintFunctions {
    // False when no printer is installed.
    bool (*hasPrinter)();
    // False when no printer is the default one.
    bool (*hasDefaultPrinter)();
    // Asks for a printer with the print dialog and prints the lines; false when
    // the user cancels or the printer cannot start.
    bool (*printWithDialog)(QWidget* parent, const QStringList& lines, const QFont& face, int points);
};

// The module's file name and the function it exports, which returns its table.
QString printModuleFileName();
inline constexpr char printFunctionsSymbol[] = "pirupomemoPrintFunctions";
using PrintFunctionsEntry = const PrintFunctions* (*)();

// The module from the first of `folders` (each ending with '/') that holds
// it, kept loaded from then on; null, with the reason in `error`, when none can be.
const PrintFunctions* loadPrintModule(const QStringList& folders, QString* error);

} // namespace output
