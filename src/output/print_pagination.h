#pragma once
// Where each line of a printout goes: pure arithmetic over a measured line height,
// so the paging rules are testable without a printer.

#include <QString>
#include <vector>

namespace output {

// Measures text on the printing surface, in device pixels.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int textHeight(const QString& text) const = 0;
};

// Left edge of every printed line, in device pixels from the printable area.
inline constexpr int printLeftOffset = 20;

struct PrintedLine {
    int index = 0;   // into the printed lines, from 0
    int x = 0;
    int y = 0;       // top of the line, from the top of the printable area
    friend bool operator==(const PrintedLine&, const PrintedLine&) = default;
};

struct PrintPlan {
    int lineHeight = 0;     // height of "W" at the print font
    int linesPerPage = 0;   // at least 1
    std::vector<std::vector<PrintedLine>> pages;   // never empty
};

// The sample text whose height spaces the lines.
QString lineHeightSample();

// Lines one line height apart from the top of each page, as many as fit; an
// empty printout is one empty page. A page lower than one line still takes one
// line, so every line is printed and the job always ends.
PrintPlan paginatePrint(int lineCount, int printableHeight, const TextMeasure& measure);

// The pixel size of a font of `points` on a surface of `dotsPerInch`, rounded to
// the nearest pixel (halves up); never below 1.
int printFontPixelSize(int points, int dotsPerInch);

} // namespace output
