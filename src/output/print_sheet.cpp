#include "output/print_sheet.h"

#include "output/print_pagination.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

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

}  // namespace

QString printJobTitle()
{
    return QStringLiteral("ぴるぽメモ Ⅲ");
}

bool hasPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setUpPrintDialog(QPrintDialog& dialog)
{
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.printer()->setCollateCopies(true);
}

bool printLines(QPrinter& printer, const QStringList& lines, const QFont& face, int points)
{
    printer.setDocName(printJobTitle());
    QFont font = face;
    font.setPixelSize(printFontPixelSize(points, printer.logicalDpiY()));

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    const PrintPlan plan = paginatePrint(static_cast<int>(lines.size()), printer.height(),
                                         PainterMeasure(metrics));
    bool first = true;
    for (const auto& page : plan.pages) {
        if (!first)
            printer.newPage();
        first = false;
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
    const bool accepted = ask ? ask(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return false;
    return printLines(printer, lines, face, points);
}
