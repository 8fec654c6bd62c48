/*
 * Prints a sheet's lines through a print dialog. The dialog is set up, run, and on acceptance
 * printLines moves the origin to the printable area and sizes the font for the printer. It then
 * lets paginatePrint place the lines, measuring through the painter's font metrics, and draws page
 * after page.
 */
#include "output/print_sheet.h"

#include "output/print_pagination.h"

#include <QFontMetrics>
#include <QEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace output {

namespace {

class PainterMeasure final : public TextMeasure {
public:
    explicit PainterMeasure(const QFontMetrics& metrics) : metrics_(metrics) {}
    int textHeight(const QString& text) const override
    {
        return metrics_.size(Qt::TextSingleLine, text).height();
    }

private:
    QFontMetrics metrics_;
};

// Keeps a widget hidden whenever something shows it again.
class KeepHidden final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false lets the show go ahead; the hide right after undoes it.
        if (event->type() == QEvent::ShowToParent)
            static_cast<QWidget*>(watched)->hide();
        return false;
    }
};

}  // namespace

QString printJobTitle()
{
    return QStringLiteral("ぴるぽメモ Ⅲ");
}

bool hasPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool hasDefaultPrinter()
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

void setUpPrintDialog(QPrintDialog& dialog)
{
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.printer()->setCollateCopies(true);
    // With CUPS, Qt shows and enables the page range each time the dialog is
    // shown, whatever the options say (the scheduler could pick the pages).
    if (auto* range = dialog.findChild<QWidget*>(QStringLiteral("gbPrintRange"))) {
        range->hide();
        // The filter is the box's child, so it is deleted along with the box.
        range->installEventFilter(new KeepHidden(range));
    }
}

bool printLines(QPrinter& printer, const QStringList& lines, const QFont& face, int points)
{
    printer.setDocName(printJobTitle());
    // The page's origin is the corner of the printable area, not of the
    // toolkit's default margins inside it.
    printer.setFullPage(false);
    const QPageLayout layout = printer.pageLayout();
    // Minimum margins put the page origin at the edge of the area the device can print.
    printer.setPageMargins(layout.minimumMargins(), layout.units());
    QFont font = face;
    // 12 pt at 1200 dpi: 14400 plus 36, divided by 72, gives 200 pixels.
    font.setPixelSize(printFontPixelSize(points, printer.logicalDpiY()));

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setFont(font);
    // Taken after the font is set, so heights match the device being drawn on.
    const QFontMetrics metrics = painter.fontMetrics();
    const PrintPlan plan = paginatePrint(static_cast<int>(lines.size()), printer.height(),
                                         PainterMeasure(metrics));
    bool first = true;
    for (const auto& page : plan.pages) {
        // begin already opened the first page, so only later pages need newPage.
        if (!first)
            printer.newPage();
        first = false;
        // drawText takes a baseline, so the ascent is added to the line's top.
        for (const PrintedLine& line : page)
            painter.drawText(QPoint(line.x, line.y + metrics.ascent()), lines.at(line.index));
    }
    return painter.end();
}

bool printWithDialog(QWidget* parent, const QStringList& lines, const QFont& face, int points,
                     const PrintDialogRunner& ask)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    setUpPrintDialog(dialog);
    // A given runner decides acceptance in place of the modal exec.
    const bool accepted = ask ? ask(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    return printLines(printer, lines, face, points);
}

} // namespace output
