// Printing into PDF files, read back with poppler's tools; the displayed lines of
// a sheet.
#include "output/displayed_lines.h"
#include "output/print_sheet.h"
#include "ui/output_app.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>
#include <gtest/gtest.h>

using output::PrintMarking;
using output::displayedLines;
using output::printLines;
using output::printWithDialog;
using output::setUpPrintDialog;

namespace {

// Runs an external tool to completion, waiting up to 30 seconds, and returns its standard output.
// A timeout or a non-zero exit is recorded as a failure that carries the tool's name and its
// standard error, but the output is still returned, so the caller's own checks still run.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Only the family is set here; callers set the size in printer pixels, so the measuring code and
// printLines use the same face.
QFont latinFace()
{
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans")});
    return f;
}

// The labels are zero-padded and distinct: n = 3 gives line001, line002, line003. This lets lines
// be told apart in extracted text and matched by the regex in lineWords.
QStringList numberedLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("line%1").arg(i, 3, 10, QLatin1Char('0'));
    return lines;
}

// The application comes before any printer.
struct WithApplication {
    WithApplication() { outputTestApplication(); }
};

// Bases are built before members, so WithApplication creates the application before the printer
// member exists. Each test prints into out.pdf in a temporary directory of its own.
class PdfPrint : public testing::Test, private WithApplication {
protected:
    QTemporaryDir dir;
    // Members initialise in declaration order, so dir exists before its path is taken.
    QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QPrinter printer{QPrinter::HighResolution};

    PdfPrint()
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // A small page keeps the lines per page few.
        printer.setPageSize(QPageSize(QPageSize::A6));
        // Margins of the caller's own, which the printout does not start inside.
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }

    // Lines per page worked out here from the font's own metrics on the printer,
    // over the height of the device's printable area.
    int linesPerPage(int points)
    {
        QFont f = latinFace();
        // Converts points to printer pixels. For example, at 1200 dpi, 10 points is 10 * 1200 / 72
        // ≈ 166.7, rounded to 167 px.
        f.setPixelSize(qRound(points * printer.logicalDpiY() / 72.0));
        // A second printer given only the device's minimum margins has the printable area's height
        // in device pixels, ignoring the 10 mm margins set on printer.
        QPrinter printable(QPrinter::HighResolution);
        printable.setOutputFormat(QPrinter::PdfFormat);
        QPageLayout layout = printer.pageLayout();
        layout.setMargins(layout.minimumMargins());
        printable.setPageLayout(layout);
        // Integer division drops a partial line at the bottom of the page.
        return printable.height() /
               QFontMetrics(f, &printer).size(Qt::TextSingleLine, QStringLiteral("W")).height();
    }
    int pageCount()
    {
        const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
        // A missing "Pages:" line fails the test, and toInt of the empty capture then returns 0.
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        EXPECT_TRUE(m.hasMatch()) << info.toStdString();
        return m.captured(1).toInt();
    }
    // The text lines of one page (1-based), without blank lines.
    QStringList pageLines(int page)
    {
        // -layout keeps each printed line on a text line of its own. -f and -l limit the output to
        // the one page, and "-" sends it to standard output.
        const QString text = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"),
                                      QString::number(page), QStringLiteral("-l"),
                                      QString::number(page), pdf, QStringLiteral("-")});
        QStringList lines;
        for (const QString& l : text.split(QLatin1Char('\n'))) {
            // The form feed that ends a page is removed, so it neither clings to a line nor
            // survives as a line of its own.
            const QString t = l.trimmed().remove(QLatin1Char('\f'));
            if (!t.isEmpty())
                lines << t;
        }
        return lines;
    }
    QStringList allLines()
    {
        QStringList lines;
        // The pages are joined in order, so the result equals the input only if no line is lost or
        // repeated at a page break.
        for (int p = 1; p <= pageCount(); ++p)
            lines << pageLines(p);
        return lines;
    }
};

// One page-break case: how many lines beyond one computed page are printed, and the page count and
// last-page size expected.
struct PageBreakCase {
    const char* name;
    int extraLines;   // beyond one full page
    int pages;
    int linesOnLastPage;   // -1: a full page
};

class PdfPageBreak : public PdfPrint, public testing::WithParamInterface<PageBreakCase> {};

TEST_P(PdfPageBreak, PrintsAsManyLinesOnAPageAsFit)
{
    const PageBreakCase& c = GetParam();
    // The 10 here must match the point size passed to printLines, or the expected break falls
    // elsewhere.
    const int perPage = linesPerPage(10);
    // The page must hold several lines for the break checks to mean anything.
    ASSERT_GT(perPage, 3);
    const QStringList lines = numberedLines(perPage + c.extraLines);
    ASSERT_TRUE(printLines(printer, lines, latinFace(), 10));

    ASSERT_EQ(pageCount(), c.pages);
    EXPECT_EQ(pageLines(1), lines.mid(0, perPage));
    const QStringList last = pageLines(c.pages);
    // The last page starts at (pages - 1) * perPage. With perPage = 20 and one extra line, 21
    // lines are printed and page 2 holds just line021.
    EXPECT_EQ(last, lines.mid((c.pages - 1) * perPage));
    EXPECT_EQ(last.size(), c.linesOnLastPage < 0 ? perPage : c.linesOnLastPage);
    EXPECT_EQ(allLines(), lines);
}

// The lambda turns each case's name into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Cases, PdfPageBreak,
                         testing::Values(PageBreakCase{"OnePageFull", 0, 1, -1},
                                         PageBreakCase{"LastLineAloneOnSecondPage", 1, 2, 1}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The device's printable area in points: the page less the margins the device
// itself cannot print on, whatever margins the printer was given.
QRectF printableArea(const QPrinter& printer)
{
    QPageLayout layout = printer.pageLayout();
    // Swapping in the minimum margins leaves only the edges the device cannot print on.
    layout.setMargins(layout.minimumMargins());
    // The rectangle is in points, the unit of pdftotext's word boxes.
    return layout.paintRect(QPageLayout::Point);
}

struct WordBox {
    double x, y;
};

// Where the words "lineNNN" of the printout start, in points.
std::vector<WordBox> lineWords(const QString& pdf)
{
    const QString html = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // pdftotext -bbox writes each word with its xMin and yMin. Only words of the form line plus
    // digits are taken, so any other text on the page is ignored.
    const QRegularExpression word(
        QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>(line\\d+)<"));
    std::vector<WordBox> boxes;
    // Matches come in pdftotext's output order, so boxes[0] is the first printed line.
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        boxes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return boxes;
}

// Lines at x = 20 device pixels and from y = 0 of the printable area, one line
// height apart.
void expectLinesFromThePrintableArea(const std::vector<WordBox>& boxes, size_t count,
                                     const QRectF& area, const QPrinter& printer, int points)
{
    // A count mismatch stops the check before the loop indexes the boxes.
    ASSERT_EQ(boxes.size(), count);
    // Converts device pixels to points. At 1200 dpi, the 20-pixel offset is 1.2 pt.
    const double pointsPerPixel = 72.0 / printer.logicalDpiX();
    QFont f = latinFace();
    // This is the same pixel-size rounding as linesPerPage, so lineHeight matches the font the
    // printout was measured with.
    f.setPixelSize(qRound(points * printer.logicalDpiY() / 72.0));
    const QFontMetrics metrics(f, &printer);
    const double lineHeight = metrics.height() * pointsPerPixel;
    for (size_t k = 0; k < boxes.size(); ++k) {
        // "l" has a little side bearing of its own.
        EXPECT_NEAR(boxes[k].x, area.left() + 20 * pointsPerPixel, 1.0) << k;
        // Positions are taken relative to the first box, so any offset shared by all lines cancels
        // and only the spacing is checked.
        EXPECT_NEAR(boxes[k].y - boxes[0].y, static_cast<double>(k) * lineHeight, 0.3) << k;
    }
    // The first line's box starts at its line's top, give or take the
    // difference between the font's ascent here and in the PDF.
    EXPECT_NEAR(boxes[0].y, area.top(), 0.1 * lineHeight);
}

// The caller's printer has margins of its own (10 mm here).
TEST_F(PdfPrint, LinesStartAtTheLeftOffsetOneLineHeightApart)
{
    const QRectF area = printableArea(printer);
    // Precondition: the printer's own margins lie more than 10 pt right of the printable area's
    // edge. A printout started inside them would then miss the x check by far more than its 1 pt
    // tolerance.
    ASSERT_LT(area.left() + 10, printer.pageLayout().paintRect(QPageLayout::Point).left());
    ASSERT_TRUE(printLines(printer, numberedLines(4), latinFace(), 12));
    expectLinesFromThePrintableArea(lineWords(pdf), 4, area, printer, 12);
}

TEST_F(PdfPrint, LargerFontGivesFewerLinesPerPage)
{
    // The same 60 lines are printed at 10 and then at 20 points. The second printer copies the
    // page layout, margins included, so only the font size differs.
    const QStringList lines = numberedLines(60);
    ASSERT_TRUE(printLines(printer, lines, latinFace(), 10));
    // Read before the second print overwrites out.pdf.
    const int small = static_cast<int>(pageLines(1).size());
    const int smallPages = pageCount();

    QPrinter large(QPrinter::HighResolution);
    large.setOutputFormat(QPrinter::PdfFormat);
    // The same file name means every later read sees the 20-point printout.
    large.setOutputFileName(pdf);
    large.setPageLayout(printer.pageLayout());
    ASSERT_TRUE(printLines(large, lines, latinFace(), 20));
    EXPECT_EQ(small, linesPerPage(10));
    EXPECT_EQ(static_cast<int>(pageLines(1).size()), linesPerPage(20));
    EXPECT_LT(linesPerPage(20), small);
    EXPECT_GT(pageCount(), smallPages);
    EXPECT_EQ(allLines(), lines);
}

TEST_F(PdfPrint, EmptySheetIsOneEmptyPage)
{
    // An empty list must still give a file with exactly one page and no text on it.
    ASSERT_TRUE(printLines(printer, {}, latinFace(), 10));
    EXPECT_EQ(pageCount(), 1);
    EXPECT_TRUE(pageLines(1).isEmpty());
}

TEST_F(PdfPrint, JapaneseLinesAndTheJobTitle)
{
    QFont face;
    face.setFamilies({QStringLiteral("IPAPGothic")});
    const QStringList lines{QStringLiteral("買い物メモ"), QStringLiteral("牛乳、卵")};
    ASSERT_TRUE(printLines(printer, lines, face, 12));
    // The lines must come back from the PDF as the same Unicode text.
    EXPECT_EQ(pageLines(1), lines);
    // The test expects printLines to set the job title on the caller's printer and pdfinfo to
    // report it from the file.
    EXPECT_EQ(printer.docName(), QStringLiteral("ぴるぽメモ Ⅲ"));
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("ぴるぽメモ Ⅲ")));
}

// A sheet as the window shows it: a plain-text edit at a given width.
class Sheet : public testing::Test {
protected:
    // Held by pointer so makeSheet can replace the edit with a new one at another width.
    std::unique_ptr<QPlainTextEdit> edit;
    Sheet() { outputTestApplication(); }
    void makeSheet(int width, const QString& text)
    {
        edit = std::make_unique<QPlainTextEdit>();
        // Wrapping at the widget's width makes the width given to makeSheet decide where long
        // lines break.
        edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit->setFont(latinFace());
        // With no scroll bars taking room, the wrap width follows only the given width.
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->resize(width, 120);
        edit->setPlainText(text);
        edit->show();
        // Waiting for exposure means the text is laid out at its real width before it is measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    }
};

const QString longLine = QStringLiteral(
    "alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike");

TEST_F(Sheet, WrappedLineGivesItsDisplayedPieces)
{
    makeSheet(180, QStringLiteral("first\n") + longLine + QStringLiteral("\nlast"));
    const QStringList lines = displayedLines(*edit);
    // "first", at least three pieces, "last".
    ASSERT_GE(lines.size(), 5) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("first"));
    EXPECT_EQ(lines.last(), QStringLiteral("last"));
    const QStringList pieces = lines.mid(1, lines.size() - 2);
    // Joining the pieces must give back the line exactly, so each piece keeps its trailing space
    // and nothing is dropped at a wrap.
    EXPECT_EQ(pieces.join(QString()), longLine);
    // Each piece is what one visual line of the sheet holds.
    const QTextLayout* layout = edit->document()->findBlockByNumber(1).layout();
    ASSERT_EQ(layout->lineCount(), pieces.size());
    for (int i = 0; i < layout->lineCount(); ++i)
        EXPECT_EQ(pieces[i], longLine.mid(layout->lineAt(i).textStart(),
                                          layout->lineAt(i).textLength()));

    makeSheet(700, QStringLiteral("first\n") + longLine + QStringLiteral("\nlast"));
    // At 700 px the same text wraps less, giving fewer displayed lines.
    EXPECT_LT(displayedLines(*edit).size(), lines.size());
}

TEST_F(Sheet, LinesBelowTheVisiblePartCountToo)
{
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << longLine;
    // At 400 px each long line wraps at least once, and most of them lie far below the
    // 120-pixel-high view. Both checks require those lines to be included.
    makeSheet(400, many.join(u'\n'));
    const QStringList lines = displayedLines(*edit);
    EXPECT_GE(lines.size(), 400);
    EXPECT_EQ(lines.join(QString()), many.join(QString()));
}

struct EndCase {
    const char* name;
    QString text;
    QStringList lines;
};

class SheetEnds : public Sheet, public testing::WithParamInterface<EndCase> {};

TEST_P(SheetEnds, EmptyLastLineIsNotCounted)
{
    makeSheet(400, GetParam().text);
    EXPECT_EQ(displayedLines(*edit), GetParam().lines);
}

// Only the empty block after a final line break is dropped. Inner empty lines stay, so "a\n\n"
// keeps one empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetEnds,
    testing::Values(EndCase{"Empty", QString(), {}},
                    EndCase{"OneLine", QStringLiteral("a"), {QStringLiteral("a")}},
                    EndCase{"TrailingBreak", QStringLiteral("a\n"), {QStringLiteral("a")}},
                    EndCase{"InnerEmptyLinesStay", QStringLiteral("a\n\n\nb"),
                            {QStringLiteral("a"), QString(), QString(), QStringLiteral("b")}},
                    EndCase{"OnlyTheLastEmptyLineGoes", QStringLiteral("a\n\n"),
                            {QStringLiteral("a"), QString()}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Sheet, UnsavedEditsArePrinted)
{
    QTemporaryDir dir;
    makeSheet(700, QStringLiteral("saved"));
    // Moving to the end first makes " typed" append to "saved".
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit.get(), QStringLiteral(" typed"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("s.pdf")));
    ASSERT_TRUE(printLines(printer, displayedLines(*edit), latinFace(), 10));
    const QString text = runTool(QStringLiteral("pdftotext"),
                                 {dir.filePath(QStringLiteral("s.pdf")), QStringLiteral("-")});
    // Trimming removes the newline and form feed that pdftotext adds at the end of the page.
    EXPECT_EQ(text.trimmed(), QStringLiteral("saved typed"));
}

// The dialog step: how the dialog is set up, what OK and cancel do.
class DialogPrint : public PdfPrint {};

TEST_F(DialogPrint, DialogOffersCollateButNoRangeOrSelection)
{
    // Set inside the callback to prove it was called.
    bool asked = false;
    const bool printed = printWithDialog(nullptr, numberedLines(3), latinFace(), 10,
                                         [&](QPrintDialog& d) {
        asked = true;
        EXPECT_TRUE(d.testOption(QAbstractPrintDialog::PrintCollateCopies));
        EXPECT_FALSE(d.testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_FALSE(d.testOption(QAbstractPrintDialog::PrintSelection));
        EXPECT_FALSE(d.testOption(QAbstractPrintDialog::PrintCurrentPage));
        EXPECT_EQ(d.printRange(), QAbstractPrintDialog::AllPages);
        EXPECT_TRUE(d.printer()->collateCopies());
        // The dialog's printer is redirected to a PDF file so the result can be read back.
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(pdf);
        return true;
    });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(printed);
    EXPECT_EQ(allLines(), numberedLines(3));
}

// The printer the dialog hands over carries the toolkit's default margins.
TEST_F(DialogPrint, LinesStartAtThePrintableAreaNotInsideDefaultMargins)
{
    QRectF area;
    QRectF defaultPaintRect;
    const bool printed = printWithDialog(nullptr, numberedLines(3), latinFace(), 12,
                                         [&](QPrintDialog& d) {
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(pdf);
        area = printableArea(*d.printer());
        defaultPaintRect = d.printer()->pageLayout().paintRect(QPageLayout::Point);
        return true;
    });
    ASSERT_TRUE(printed);
    // Precondition: the default margins start more than 5 pt below the printable area's top.
    // Otherwise a printout started inside them could not be told apart.
    ASSERT_LT(area.top() + 5, defaultPaintRect.top()) << "no default margins to start inside";
    // That printer is gone with the dialog; one like it measures the font.
    QPrinter same(QPrinter::HighResolution);
    same.setOutputFormat(QPrinter::PdfFormat);
    expectLinesFromThePrintableArea(lineWords(pdf), 3, area, same, 12);
}

// Qt's CUPS support shows the page range each time the dialog is shown, the
// options notwithstanding.
TEST_F(DialogPrint, TheShownDialogOffersNoPageRangeHoweverOftenItIsShown)
{
    bool asked = false;
    printWithDialog(nullptr, numberedLines(1), latinFace(), 10, [&](QPrintDialog& d) {
        asked = true;
        for (int showing = 0; showing < 2; ++showing) {
            // The dialog is shown twice, since the range controls may come back on each showing.
            d.show();
            // The options pane, as the dialog's options button opens it.
            if (auto* pane = d.findChild<QWidget*>(QStringLiteral("QPrintSettingsOutput")))
                pane->show();
            // Processing events lets the show-time handling run before the buttons are checked.
            QApplication::processEvents();
            int found = 0;
            for (const char* name :
                 {"printRange", "pagesRadioButton", "printSelection", "printCurrentPage"}) {
                auto* b = d.findChild<QAbstractButton*>(QString::fromLatin1(name));
                if (!b)
                    continue;
                ++found;
                EXPECT_FALSE(b->isVisibleTo(&d) && b->isEnabled()) << name << ", showing " << showing;
            }
            EXPECT_GT(found, 0) << "none of the dialog's range buttons was found";
            d.hide();
        }
        // Returning false answers the dialog with cancel, so nothing is printed.
        return false;
    });
    EXPECT_TRUE(asked);
}

TEST_F(DialogPrint, SetUpTicksCollateOnAPrinterWithoutIt)
{
    QPrinter plain;
    plain.setCollateCopies(false);
    QPrintDialog dialog(&plain);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    // Called on a dialog that is never shown: it must tick collate on the printer and clear the
    // range and selection options.
    setUpPrintDialog(dialog);
    EXPECT_TRUE(plain.collateCopies());
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintSelection));
}

TEST_F(DialogPrint, CancelPrintsNothing)
{
    const bool printed = printWithDialog(nullptr, numberedLines(3), latinFace(), 10,
                                         [&](QPrintDialog& d) {
        d.printer()->setOutputFormat(QPrinter::PdfFormat);
        d.printer()->setOutputFileName(pdf);
        return false;
    });
    EXPECT_FALSE(printed);
    // No file at all shows the printer was never opened for output.
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// A minimal sheet: shown records every paper colour set, in order, so the test can check that no
// other colour was shown.
struct FakeSheet {
    QColor paper;
    std::vector<QColor> shown;
    QColor paperColour() const { return paper; }
    void setPaperColour(const QColor& c) { paper = c; shown.push_back(c); }
};
struct FakeShadow {
    QColor brush;
    QColor brushColour() const { return brush; }
    void setBrushColour(const QColor& c) { brush = c; }
};

class Marking : public testing::TestWithParam<QColor> {};

TEST_P(Marking, GreysWhilePrintingAndGivesTheColourBack)
{
    FakeSheet sheet{GetParam(), {}};
    FakeShadow shadow{QColor(0x55, 0x55, 0x55)};
    {
        // The inner block ends marking's lifetime, and the colours must be back once it closes.
        PrintMarking marking(sheet, shadow);
        EXPECT_EQ(sheet.paper, QColor(192, 192, 192));
        EXPECT_EQ(shadow.brush, QColor(128, 128, 128));
    }
    EXPECT_EQ(sheet.paper, GetParam());
    EXPECT_EQ(shadow.brush, QColor(0x55, 0x55, 0x55));
    // Exactly two entries means the paper went to grey once and straight back.
    EXPECT_EQ(sheet.shown, (std::vector<QColor>{QColor(192, 192, 192), GetParam()}));
}

// The plain sheet and the focused sheet.
INSTANTIATE_TEST_SUITE_P(SheetColours, Marking,
                         testing::Values(QColor(255, 255, 255), QColor(255, 255, 0xC0)));

}  // namespace
