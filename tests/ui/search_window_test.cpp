// Searching from the window: the box, F3 and Shift+F3, the buttons, paging to a match.
#include "support/window_fixture.h"
#include "platform/cp932.h"

#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <unistd.h>

using platform::Prompt;
using window::TfrmPirupoMemo;

namespace {

class SearchWindow : public WindowFixture {
protected:
    // Memos 1..n hold the given texts (oldest first).
    void prepare(int sheetCount, const QStringList& texts)
    {
        // Settings are written before any memo file, and start() runs only after all files exist,
        // so the window's memo list is built from exactly these texts.
        writeSettings(sheetCount);
        // File names carry the index zero-padded to two digits: i = 0 gives "200001010000000.TXT"
        // and i = 1 gives "200001010001000.TXT", so the names sort in the order the texts are
        // given.
        for (int i = 0; i < texts.size(); ++i) {
            QString crlf = texts[i];
            // Line breaks are stored as CRLF and the text is encoded as CP932, the form the window
            // reads back from disk.
            crlf.replace("\n", "\r\n");
            writeFile(memo(QStringLiteral("2000010100%1000.TXT").arg(i, 2, 10, QLatin1Char('0'))),
                      cp932::encode(crlf));
        }
        ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    }
    QLineEdit* box() const { return control<QLineEdit>("edtSearch"); }
    // Return in the box starts a forward search from wherever the sheet's cursor is.
    void find(const QString& text)
    {
        box()->setFocus();
        box()->setText(text);
        QTest::keyClick(box(), Qt::Key_Return);
    }
    // F3 goes to whichever widget holds the focus at that moment, so the same helper searches from
    // a sheet or from the box; Shift searches backwards.
    void key(Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3, mods);
    }
    // The focused sheet's name and its selected text.
    std::pair<QString, QString> selection() const
    {
        // When the focus is not on a sheet, an empty pair comes back, so a comparison against a
        // sheet's name fails instead of dereferencing null.
        auto* s = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
        if (!s)
            return {};
        return {s->objectName(), s->textCursor().selectedText()};
    }
};

TEST_F(SearchWindow, EnterFindsForwardsAndF3StepsOnOverlappingMatches)
{
    // One sheet and three memos: memo 1 "xx aaa", memo 2 "nothing", memo 3 with full-width
    // letters; the counter counts the blank sheet too, giving 4 pages.
    prepare(1, {"xx aaa", "nothing", "ＡＡ here"});
    control<QSlider>("barPosi")->setValue(1);
    sheet("memMemo0")->setFocus();
    // "aa" first occurs at index 3 of "xx aaa"; the next F3 starts one character after that start,
    // so the overlapping match at index 4 is found.
    find("aa");
    EXPECT_EQ(window->position(), 1);
    EXPECT_EQ(selection(), std::make_pair(QStringLiteral("memMemo0"), QStringLiteral("aa")));
    EXPECT_EQ(sheet("memMemo0")->textCursor().selectionStart(), 3);
    key();
    EXPECT_EQ(sheet("memMemo0")->textCursor().selectionStart(), 4);   // overlapping
    // Memo 2 has no match and is passed over; the full-width "ＡＡ" in memo 3 is taken as a match
    // for "aa".
    key();
    EXPECT_EQ(window->position(), 3);
    EXPECT_EQ(selection(), std::make_pair(QStringLiteral("memMemo0"), QStringLiteral("ＡＡ")));
    EXPECT_EQ(labelText("labPage"), "3/4");
    key();   // the last match: nothing more, no wrap
    EXPECT_EQ(window->position(), 3);
    EXPECT_EQ(selection(), std::make_pair(QStringLiteral("memMemo0"), QStringLiteral("ＡＡ")));
}

TEST_F(SearchWindow, ShiftF3FromTheStartOfAMemoContinuesInTheOneBeforeFromItsEnd)
{
    // Memo 1 holds "key" at 0 and 8; memo 2 holds it at 0, where the cursor sits at the start of
    // memo 2.
    prepare(1, {"key one key two", "key three"});
    control<QSlider>("barPosi")->setValue(2);
    sheet("memMemo0")->setFocus();
    sheet("memMemo0")->moveCursor(QTextCursor::Start);
    // The text is set without Return, so nothing is searched until the key below; "KEY" still
    // matches the lower-case text.
    box()->setText("KEY");
    // Nothing lies before the cursor in memo 2, so the search goes back to memo 1 and finds its
    // last "key", at index 8.
    key(Qt::ShiftModifier);
    EXPECT_EQ(window->position(), 1);
    EXPECT_EQ(sheet("memMemo0")->textCursor().selectionStart(), 8);
    QTest::mouseClick(control<QToolButton>("btnSchPrev"), Qt::LeftButton);
    EXPECT_EQ(sheet("memMemo0")->textCursor().selectionStart(), 0);
    QTest::mouseClick(control<QToolButton>("btnSchPrev"), Qt::LeftButton);   // nothing before
    EXPECT_EQ(window->position(), 1);
    EXPECT_EQ(sheet("memMemo0")->textCursor().selectionStart(), 0);
    QTest::mouseClick(control<QToolButton>("btnSchNext"), Qt::LeftButton);
    EXPECT_EQ(sheet("memMemo0")->textCursor().selectionStart(), 8);
}

TEST_F(SearchWindow, FromTheBlankSheetNothingIsFoundForwards)
{
    prepare(1, {"findme"});
    // With one memo the window opens on position 2, the blank sheet after it.
    ASSERT_EQ(window->position(), 2);
    sheet("memMemo0")->setFocus();
    box()->setText("findme");
    // There is nothing after the blank sheet: the position and the focus stay where they were.
    key();
    EXPECT_EQ(window->position(), 2);
    EXPECT_EQ(QApplication::focusWidget(), control("memMemo0"));
    key(Qt::ShiftModifier);
    EXPECT_EQ(window->position(), 1);
}

TEST_F(SearchWindow, ThreeSheetsPageByOneAndSelectOnTheLowestFullSheet)
{
    // Three sheets and five memos, so 6 pages counting the blank one; "target" is memo 4.
    prepare(3, {"a", "b", "c", "target", "e"});
    control<QSlider>("barPosi")->setValue(2);
    sheet("memMemo0")->setFocus();
    sheet("memMemo0")->moveCursor(QTextCursor::End);
    box()->setText("target");
    key();
    // The window pages by one and shows memo 4 on memMemoP1 while the position reads 3; the
    // current slot and the page counter follow the sheet that holds the match.
    EXPECT_EQ(window->position(), 3);
    EXPECT_EQ(selection(), std::make_pair(QStringLiteral("memMemoP1"), QStringLiteral("target")));
    EXPECT_EQ(window->currentSlot(), 1);
    EXPECT_EQ(labelText("labPage"), "4/6");
}

TEST_F(SearchWindow, TheBoxGrowsWhileFocusedAndEscapeGoesBackToTheSheet)
{
    prepare(2, {"one"});
    // The resting geometry is kept so it can be compared after Escape.
    const QRect rest = box()->geometry();
    EXPECT_EQ(rest.width(), 49);
    QTest::keyClick(sheet("memMemo0"), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(box()->hasFocus());
    EXPECT_EQ(box()->width(), 300);
    // The grown box sits 310 pixels in from the window's width plus 8.
    EXPECT_EQ(box()->x(), window->width() + 8 - 310);
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), control("memMemo0"));
    EXPECT_EQ(box()->geometry(), rest);
}

} // namespace

namespace {

// A question takes the activation away, as a message box does; when it
// closes, the key that started the search must not travel on and search again.
TEST_F(SearchWindow, OneF3SearchesOnceThoughItsMessageTookTheFocus)
{
    writeSettings(1);
    // The first memo is a symbolic link to a path that does not exist, so reading it fails and the
    // LoadFailed question is asked.
    ASSERT_EQ(::symlink("/nonexistent/target",
                        QFile::encodeName(memo("200001010000000.TXT")).constData()),
              0);
    writeFile(memo("200001010001000.TXT"), "alpha");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // This widget lives until the end of the test, so the window it stands for stays active after
    // the question closes.
    QWidget elsewhere;
    // While the question is open, another window is shown and made active, the way a message box
    // takes the activation.
    prompter.whileAsking([&](Prompt) {
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
    });
    prompter.expect(Prompt::LoadFailed);
    box()->setFocus();
    box()->setText("zzz");
    // A backward search from memo 2 reaches the broken memo 1 and asks the question once.
    QTest::keyClick(box(), Qt::Key_F3, Qt::ShiftModifier);
    // A second search started by the same F3 would ask a second question beyond the one expected
    // here.
    prompter.verify();
}

} // namespace
