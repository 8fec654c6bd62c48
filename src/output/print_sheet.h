#pragma once
// The printer side of printing a sheet: a plain printout of its displayed lines.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace output {

// The name the printer queue lists the job under.
QString printJobTitle();

// False when no printer is installed, so there is nothing to pick.
bool hasPrinter();
// False when no printer is the default one (the dialog then starts on none).
bool hasDefaultPrinter();

// While its job is chosen and sent, the sheet being printed is greyed.
inline QColor printMarkSheetColour() { return QColor(192, 192, 192); }
inline QColor printMarkShadowColour() { return QColor(128, 128, 128); }

// Greys a sheet (paperColour/setPaperColour) and its shadow (brushColour/
// setBrushColour) for its lifetime and gives both their own colours back after,
// however the printing ends.
template <typename Sheet, typename Shadow>
class PrintMarking {
public:
    PrintMarking(Sheet& sheet, Shadow& shadow)
        : sheet_(sheet), shadow_(shadow), paper_(sheet.paperColour()), brush_(shadow.brushColour())
    {
        sheet_.setPaperColour(printMarkSheetColour());
        shadow_.setBrushColour(printMarkShadowColour());
    }
    ~PrintMarking()
    {
        sheet_.setPaperColour(paper_);
        shadow_.setBrushColour(brush_);
    }
    PrintMarking(const PrintMarking&) = delete;
    PrintMarking& operator=(const PrintMarking&) = delete;

private:
    Sheet& sheet_;
    Shadow& shadow_;
    QColor paper_;
    QColor brush_;
};

// Collate ticked; neither a page range, a selection nor the current page
// offered, however often the dialog is shown.
void setUpPrintDialog(QPrintDialog& dialog);

// Prints `lines` on `printer` with `face` at `points`, from the top left of
// the device's printable area (whatever margins the printer was given), as
// many lines on a page as fit; no heading, no page number. Lines are neither
// wrapped nor shortened. False when the printer cannot start.
bool printLines(QPrinter& printer, const QStringList& lines, const QFont& face, int points);

// Asks for a printer with the set-up print dialog and prints; false when the user
// cancels or the printer cannot start. `ask` runs the dialog (modal by default).
using PrintDialogRunner = std::function<bool(QPrintDialog&)>;
bool printWithDialog(QWidget* parent, const QStringList& lines, const QFont& face, int points,
                     const PrintDialogRunner& ask = {});

} // namespace output
