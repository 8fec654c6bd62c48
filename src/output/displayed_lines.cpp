#include "output/displayed_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace output {

namespace {

QString withoutSeparators(QString piece)
{
    // A forced line break stays in the text of the line it ends.
    piece.remove(QChar::LineSeparator);
    piece.remove(QChar::ParagraphSeparator);
    return piece;
}

}  // namespace

QStringList displayedLines(const QPlainTextEdit& edit)
{
    QStringList lines;
    QTextDocument* doc = edit.document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Blocks far from the visible part are laid out only on demand.
        if (block.layout()->lineCount() == 0)
            layout->blockBoundingRect(block);
        const QString text = block.text();
        const QTextLayout* tl = block.layout();
        if (tl->lineCount() == 0) {
            lines << text;
            continue;
        }
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            lines << withoutSeparators(text.mid(line.textStart(), line.textLength()));
        }
    }
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace output
