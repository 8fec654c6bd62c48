#pragma once
// A sheet's text as the sheet shows it: one string per visual line.

#include <QStringList>

class QPlainTextEdit;

namespace output {

// Each line as the edit wraps it at its present width, unsaved edits included;
// an empty last line does not count, so an empty edit gives no lines.
QStringList displayedLines(const QPlainTextEdit& edit);

} // namespace output
