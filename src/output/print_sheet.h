#pragma once
// The printer side of printing a sheet: a plain printout of its displayed lines.

#include <QFont>
#include <QStringList>
#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

// The name the printer queue lists the job under.
QString printJobTitle();

// False when no printer is installed, so there is nothing to pick.
bool hasPrinter();

// Collate ticked; neither a page range, a selection nor the current page offered.
void setUpPrintDialog(QPrintDialog& dialog);

// Prints `lines` on `printer` with `face` at `points`, from the top of the
// printable area, as many lines on a page as fit; no heading, no page number.
// Lines are neither wrapped nor shortened. False when the printer cannot start.
bool printLines(QPrinter& printer, const QStringList& lines, const QFont& face, int points);

// Asks for a printer with the set-up print dialog and prints; false when the user
// cancels or the printer cannot start. `ask` runs the dialog (modal by default).
using PrintDialogRunner = std::function<bool(QPrintDialog&)>;
bool printWithDialog(QWidget* parent, const QStringList& lines, const QFont& face, int points,
                     const PrintDialogRunner& ask = {});
