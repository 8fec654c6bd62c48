// The sheet stack of the real main window: geometry, new memos, saving, delete.
#include "support/window_fixture.h"

#include <QTimer>
#include "view/sheet_widgets.h"
#include "platform/cp932.h"
#include "store/memo_file.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QClipboard>
#include <QDirIterator>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QSlider>
#include <QToolButton>
#include <sys/stat.h>

#include <unistd.h>

using app::InfoRecord;
using app::SettingsFileResult;
using app::saveSettingsFile;
using platform::Answer;
using platform::FileOpError;
using platform::Prompt;
using view::ShadowShape;
using view::SheetEdit;
using window::TfrmPirupoMemo;

namespace {

class Sheets : public WindowFixture {
protected:
    // Memo text is given with LF line ends; each LF becomes CR LF and the result is encoded as
    // CP932 before writing, so "a\nb" lands on disk as the bytes a, CR, LF, b, the form the window
    // itself reads and writes.
    void writeMemo(const QString& name, const QString& text)
    {
        QString crlf = text;
        crlf.replace("\n", "\r\n");
        writeFile(memo(name), cp932::encode(crlf));
    }
    // Only plain files, sorted by name, so tests can compare the exact list, for example the
    // single name left after one of two memos is deleted.
    QStringList memoFiles() const
    {
        return QDir(home.memoFolder()).entryList(QDir::Files, QDir::Name);
    }
    // A memo of about 400,000 characters, then a small one; the huge one's text.
    QString writeHugeMemoBesideASmallOne()
    {
        QString huge;
        // Lines are appended until the text reaches 400,000 characters; each line carries its own
        // number, so a slice put at the wrong offset shows in the prefix checks of the tests that
        // use it.
        for (int i = 0; huge.size() < 400000; ++i)
            huge += QStringLiteral("%1 行目のとても長いメモ\n").arg(i);
        // The huge memo's name sorts before the small one's, so with slider paging position 1
        // shows the huge memo and position 2 shows "small".
        writeMemo("200001010000000.TXT", huge);
        writeMemo("200001010000010.TXT", "small");
        return huge;
    }
    // Three sheets and the huge memo on the middle one, reached with the
    // slider: the sheet shows its head and has no focus. Empty when the
    // window did not start.
    QString showHugeMemoOnTheMiddleSheet()
    {
        // Three sheets per window, the layout of the geometry table's third row.
        writeSettings(3);
        const QString huge = writeHugeMemoBesideASmallOne();
        // An empty result lets each caller stop with a single ASSERT_FALSE on the returned text.
        if (start() != TfrmPirupoMemo::StartOutcome::Running)
            return {};
        // The slider takes the focus before paging, so the page change does not hand the focus to
        // the middle sheet; the tests below start reading the rest of a memo by focusing that
        // sheet.
        control<QSlider>("barPosi")->setFocus();   // paging with the slider
        QApplication::processEvents();
        control<QSlider>("barPosi")->setValue(1);
        return huge;
    }
    void type(QWidget* w, const QString& text)
    {
        // Processing events after setting the focus lets the focus-in handling run, so the sheet
        // is current before the first key reaches it.
        w->setFocus();
        QApplication::processEvents();
        typeText(w, text);
    }
};

// One row of the reference geometry: how many sheets the settings ask for, each sheet's height,
// the tops of the five editors from two above the current one to two below, and the date label's
// top.
struct GeometryCase {
    int sheets;
    int height;
    std::array<int, 5> tops;
    int labDate0Top;
};

// Runs the same pixel checks once per GeometryCase row below.
class SheetGeometry : public Sheets, public testing::WithParamInterface<GeometryCase> {};

TEST_P(SheetGeometry, MatchesTheReferenceWindowToThePixel)
{
    const GeometryCase c = GetParam();
    writeSettings(c.sheets);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Every row's pixel values belong to a 485-pixel-high window; with any other height all the
    // comparisons below would fail for an unrelated reason.
    ASSERT_EQ(window->height(), 485);
    const char* names[] = {"memMemoM2", "memMemoM1", "memMemo0", "memMemoP1", "memMemoP2"};
    // Each editor sits at x 13 and is 342 wide; the tops step by the height plus 16, e.g. with two
    // sheets 44 - 199 = -155 above and 44 + 199 = 243 below.
    for (int i = 0; i < 5; ++i) {
        const QRect g = control(names[i])->geometry();
        EXPECT_EQ(g, QRect(13, c.tops[static_cast<size_t>(i)], 342, c.height)) << names[i];
    }
    // The current sheet's shadow has the sheet's size, offset 12 pixels right and 12 down.
    EXPECT_EQ(control("shpMemo0")->geometry(), QRect(25, c.tops[2] + 12, 342, c.height));
    EXPECT_EQ(control("labDate0")->geometry(), QRect(25, c.labDate0Top, 328, 14));
    // The button column ends flush with the current sheet's shadow.
    const int shadowBottom = c.tops[2] + 12 + c.height;
    EXPECT_EQ(control("btnDelete")->geometry(), QRect(367, shadowBottom - 29, 21, 29));
    EXPECT_EQ(control("btnPrint")->y(), shadowBottom - 58);
    EXPECT_EQ(control("btnCamera")->y(), shadowBottom - 87);
}

// The current sheet's top is 44 in all three rows; only the height, and with it the step between
// sheets, changes with the sheet count.
INSTANTIATE_TEST_SUITE_P(ReferenceWindow, SheetGeometry,
                         testing::Values(GeometryCase{1, 383, {-754, -355, 44, 443, 842}, 427},
                                         GeometryCase{2, 183, {-155, 44, 243, 442, 641}, 426},
                                         GeometryCase{3, 117, {-89, 44, 177, 310, 443}, 294}));

// Whichever editor laid a document out last (one wider than the last width
// takes a layout over), the layouter lays it out at the width it is asked for.
TEST(DocumentLayouter, LaysADocumentOutAtTheWidthAskedForWhoeverLaidItOutLast)
{
    testApplication();
    view::DocumentLayouter layouter;
    QTextDocument document;
    // Three hundred repetitions make the first block far wider than any width tried, so its first
    // line always wraps and that line's width follows the layout width.
    document.setPlainText(QStringLiteral("word ").repeated(300));
    // Asking for the block's bounding rect makes the layout lay the block out; the first line's
    // width plus the margin on both sides is then the width the document was laid out at.
    const auto wrapWidth = [&] {
        const QTextBlock block = document.firstBlock();
        document.documentLayout()->blockBoundingRect(block);
        return block.layout()->lineAt(0).width() + 2 * document.documentMargin();
    };
    // The first call, with no editor having laid the document out yet, is expected to return true;
    // the calls in the loop are expected to return false.
    EXPECT_TRUE(layouter.layOut(&document, 300));   // a layout of its own first
    EXPECT_EQ(wrapWidth(), 300);
    QPlainTextEdit wider;
    wider.setFrameShape(QFrame::NoFrame);
    wider.resize(520, 200);
    wider.show();
    // Giving the document to a 520-wide frameless editor makes that editor lay it out at its
    // viewport width, which the assertion confirms before the layouter is asked again.
    wider.setDocument(&document);
    ASSERT_EQ(wrapWidth(), wider.viewport()->width());
    // Widths below and above the editor's both check that the layouter follows the width it is
    // given and not the viewport's.
    for (const int width : {250, 300, 480}) {
        EXPECT_FALSE(layouter.layOut(&document, width));   // the same layout, anew
        EXPECT_EQ(wrapWidth(), width);
    }
}

TEST_F(Sheets, TypingOnTheBlankSheetCreatesAMemoNamedByTheClock)
{
    writeSettings(1);
    // One existing memo gives two pages at start: that memo and the blank sheet.
    writeMemo("200001010000000.TXT", "older");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* blank = sheet("memMemo0");
    type(blank, QStringLiteral("買い物"));
    QTest::keyClick(blank, Qt::Key_Return);
    typeText(blank, QStringLiteral("milk"));

    // Three pages after typing: the older memo, the new one at page 2, and a fresh blank sheet at
    // page 3.
    EXPECT_EQ(window->pageCount(), 3);
    EXPECT_EQ(labelText("labPage"), "2/3");
    EXPECT_TRUE(control("memMemoP1")->isVisible());   // a new blank sheet below
    // The test expects exactly this name from the clock, so the clock must read the same on every
    // run.
    const QString name = QStringLiteral("202612120930074.TXT");
    ASSERT_TRUE(QFileInfo::exists(memo(name)));

    // Leaving the sheet writes what was typed since, CP932 with CR LF.
    control("barPosi")->setFocus();
    // Processing events delivers the focus change to the slider, which is the save point checked
    // here.
    QApplication::processEvents();
    // The Return typed between the two words comes back as CR LF in the file.
    EXPECT_EQ(readFile(memo(name)), cp932::encode(QStringLiteral("買い物\r\nmilk")));
    EXPECT_FALSE(labelText("labDate0").isEmpty());
}

TEST_F(Sheets, BlankSheetTextThatCannotBecomeAMemoIsKeptAsideSaidOnceAndTheUserMayPageAway)
{
    writeSettings(1);
    writeMemo("200001010000000.TXT", "older");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Refusing the memo folder makes creating the new memo fail, so the typed text has to go to a
    // kept copy instead.
    fileOps.refusePath(home.memoFolder());   // no new file there
    prompter.expect(Prompt::SaveKeptElsewhere);
    // Several keys are typed, yet a single SaveKeptElsewhere is expected and verified.
    type(sheet("memMemo0"), "keep this");   // one message, not one per key
    prompter.verify();
    ASSERT_EQ(keptCopies().size(), 1);
    const QString said = prompter.asked().last().second.text;
    // The message must name the kept copy's path, written with native separators.
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(keptCopies().first()))) << said.toStdString();
    // No memo was created, so the count stays at the old memo plus the blank sheet.
    EXPECT_EQ(window->pageCount(), 2);

    // Still not writable: the page changes all the same, with the whole text kept.
    control<QSlider>("barPosi")->setValue(1);
    EXPECT_EQ(window->position(), 1);
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(readFile(keptCopies().first()), "keep this");
}

TEST_F(Sheets, TextTypedWhileTheMemoFolderIsGoneBecomesItsMemoWhenTheFolderIsBack)
{
    writeSettings(1);
    writeMemo("200001010000000.TXT", "older");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    const QString moved = home.root() + "/moved";
    // Renaming the folder away leaves no memo folder at all, a different failure from a refused
    // path.
    ASSERT_TRUE(QDir().rename(home.memoFolder(), moved));
    prompter.expect(Prompt::SaveKeptElsewhere);
    type(sheet("memMemo0"), "keep this");
    ASSERT_TRUE(QDir().rename(moved, home.memoFolder()));
    control<QSlider>("barPosi")->setValue(1);
    EXPECT_EQ(window->position(), 1);
    // The memo is created on the page change, giving the old memo, the new one and a blank sheet.
    EXPECT_EQ(window->pageCount(), 3);
    EXPECT_EQ(readFile(memo("202612120930074.TXT")), "keep this");
    EXPECT_TRUE(keptCopies().isEmpty());   // the next start must not bring it back twice
}

TEST_F(Sheets, AGeneratedNameThatExistsIsNeverOverwritten)
{
    writeSettings(1);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Another program wrote a memo with the very name the clock gives.
    writeFile(memo("202612120930074.TXT"), "keep me");
    type(sheet("memMemo0"), "new");
    window->saveSheet(0);
    EXPECT_EQ(readFile(memo("202612120930074.TXT")), "keep me");
    // The next name, one higher in its last digit, takes the new text, and the file already there
    // keeps its bytes.
    EXPECT_EQ(readFile(memo("202612120930075.TXT")), "new");
}

TEST_F(Sheets, EnterAsTheFirstKeyStartsTheMemoToo)
{
    writeSettings(1);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    sheet("memMemo0")->setFocus();
    QTest::keyClick(sheet("memMemo0"), Qt::Key_Return);
    EXPECT_EQ(window->pageCount(), 2);
    // Return alone starts a memo file, like any other first key.
    EXPECT_EQ(memoFiles().size(), 1);
    // A memo just started reads as never updated.
    EXPECT_FALSE(labelText("labDate0").isEmpty());
    EXPECT_FALSE(labelText("labDate0").contains("Update:")) << labelText("labDate0").toStdString();
}

TEST_F(Sheets, EditingAMemoAndCtrlSRewritesOnlyThatFile)
{
    writeSettings(3);
    writeMemo("200001010000000.TXT", "first");
    writeMemo("200001010000010.TXT", "second\nline");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* m1 = sheet("memMemoM1");
    // With three sheets and two memos the upper sheet shows the memo whose name sorts later.
    EXPECT_EQ(m1->toPlainText(), "second\nline");
    m1->setFocus();
    m1->moveCursor(QTextCursor::End);
    QTest::keyClicks(m1, "!");
    QTest::keyClick(m1, Qt::Key_S, Qt::ControlModifier);
    // Only the edited file changes, its LF written back as CR LF with the "!" at the end; the
    // other memo keeps its bytes.
    EXPECT_EQ(readFile(memo("200001010000010.TXT")), "second\r\nline!");
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "first");
    EXPECT_EQ(window->pageCount(), 3);   // editing never creates a memo
}

TEST_F(Sheets, ACloseThatCannotSaveKeepsTheTextAsideAndCloses)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Typing lands at the start of the existing text, giving "kept text".
    type(sheet("memMemoM1"), "kept ");
    // Only the memo's own path is refused, so the kept copy can still be written elsewhere.
    fileOps.refusePath(memo("200001010000000.TXT"));
    prompter.expect(Prompt::SaveKeptElsewhere);
    // close() returns true: the window closes although the memo itself was not written.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "text");
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(readFile(keptCopies().first()), "kept text");
}

TEST_F(Sheets, ACloseWithNowhereToKeepTheTextKeepsTheWindowAndTheText)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    type(sheet("memMemoM1"), "kept ");
    // NoSpace on the memo plus a refused rescued/ folder under the data folder leave no place for
    // the text, so SaveFailed is expected instead of SaveKeptElsewhere.
    fileOps.refusePath(memo("200001010000000.TXT"), FileOpError::NoSpace);
    fileOps.refuseToo(home.dataFolder() + "rescued/");
    prompter.expect(Prompt::SaveFailed);
    // close() returns false, and the window stays shown with the sheet's text unchanged.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "kept text");
    // An empty path with FileOpError::None lifts the refusals; the second close then writes the
    // memo and leaves no kept copy behind.
    fileOps.refusePath({}, FileOpError::None);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "kept text");
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(Sheets, ACloseThatKeepsTheWindowStartsTheWatchAgain)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // timFileCheck is the window's file-watch timer; it must be running before the refused close
    // and again after it.
    auto* watch = window->findChild<QTimer*>("timFileCheck");
    ASSERT_TRUE(watch && watch->isActive());
    type(sheet("memMemoM1"), "kept ");
    fileOps.refusePath(memo("200001010000000.TXT"), FileOpError::NoSpace);
    fileOps.refuseToo(home.dataFolder() + "rescued/");
    prompter.expect(Prompt::SaveFailed);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(watch->isActive());
}

TEST_F(Sheets, AMemoDeletedByAnotherProgramIsWrittenAgainAtTheNextSaveWhenTheUserSaysSo)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    type(sheet("memMemoM1"), "still ");
    // The file is removed behind the window's back while the sheet holds unsaved text.
    ASSERT_TRUE(QFile::remove(memo("200001010000000.TXT")));
    // The save notices before the watch's next tick does, and asks the same.
    prompter.expect(Prompt::EditedFileDeleted, Answer::Yes);
    QTest::keyClick(sheet("memMemoM1"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "still text");
    // The sheet keeps the text it had, which is also what the file gets back.
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "still text");
}

TEST_F(Sheets, ASaveCutShortByACrashIsFinishedAtTheNextStart)
{
    writeSettings(1);
    writeMemo("200001010000000.TXT", "old text");
    // FaultyFileOps is used directly, before the window starts, to leave the memo's write
    // unfinished.
    FaultyFileOps crashing;
    crashing.shortenWrite(2);   // the memo's own write stops halfway
    const QByteArray fresh = "the new text that was being written";
    // The write is handed the data folder as well as the memo path; it must fail, and the memo
    // must then hold something other than the new bytes.
    ASSERT_FALSE(memofile::writeMemo(crashing, home.dataFolder(), memo("200001010000000.TXT"), fresh).ok());
    ASSERT_NE(readFile(memo("200001010000000.TXT")), fresh);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // After start the memo holds the new bytes whole and the upper sheet shows them; fromLatin1
    // serves because the bytes are plain ASCII.
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), fresh);
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), QString::fromLatin1(fresh));
}

TEST_F(Sheets, AnExceptionReportsTheErrorAndSavesBeforeTheEnd)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    type(sheet("memMemoM1"), "saved ");
    prompter.expect(Prompt::AppError);
    // The handler is called directly; it must ask AppError exactly once and write the edited sheet
    // before returning.
    window->onAppException();
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "saved text");
    EXPECT_EQ(prompter.asked().size(), 1);
}

TEST_F(Sheets, TextThatCannotBeSavedAtTheSessionsEndIsKeptAndComesBackAtTheNextStart)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    type(sheet("memMemoM1"), "typed ");
    // The memo folder and its only memo are removed while the sheet still holds unsaved text.
    ASSERT_TRUE(QDir(home.memoFolder()).removeRecursively());   // a drive unplugged, say
    // No prompt is expected before the restart, so saveForShutdown must keep the text without
    // asking anything.
    window->saveForShutdown();   // log-off: nobody answers questions now
    window.reset();
    // Resetting the window ends the session; the folder must still be absent, so the shutdown save
    // did not recreate it.
    ASSERT_FALSE(QFileInfo::exists(home.memoFolder()));

    // At the next start KeptTextsBack is expected, and the kept text becomes the only memo, shown
    // on the upper sheet.
    prompter.expect(Prompt::KeptTextsBack);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    ASSERT_EQ(memoFiles().size(), 1);
    EXPECT_EQ(readFile(memo(memoFiles().first())), "typed text");
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "typed text");
}

TEST_F(Sheets, ClosingTheWindowSavesTheEditedSheet)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* m = sheet("memMemoM1");
    ASSERT_EQ(m->toPlainText(), "text");
    // The typed words go in front of the existing text.
    type(m, "more ");
    // Closing with the sheet still focused: the close request itself saves it.
    window->close();
    // No focus change happens before close(), so only the close itself can have written "more
    // text".
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "more text");
}

TEST_F(Sheets, ShutdownSavesTheEditedSheetAndTheSettings)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    type(sheet("memMemoM1"), "late ");
    // The settings file is removed so the check below shows saveForShutdown writing it afresh.
    QFile::remove(home.settingsFile());
    window->saveForShutdown();   // what SIGTERM, log-off and shutdown run
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "late text");
    // Only the size is compared: 936 bytes is the settings file length the test expects.
    EXPECT_EQ(readFile(home.settingsFile()).size(), 936);
}

TEST_F(Sheets, AnotherWindowInFrontSavesTheSheetButLeavesItFocusedAndCurrent)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "text");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* m = sheet("memMemoM1");
    type(m, "new ");
    // FFFFC0 is the yellow the tests expect on the sheet being edited; other sheets show white
    // FFFFFF.
    const QColor yellow(0xFF, 0xFF, 0xC0);
    ASSERT_EQ(m->palette().color(QPalette::Base), yellow);
    // Slot -1 is the upper sheet, the one named memMemoM1.
    ASSERT_EQ(window->currentSlot(), -1);

    QWidget other;   // a question box, another program, the tray menu
    other.show();
    other.activateWindow();
    // Activating another window is a save point: the memo is written, yet colour, slot and page
    // label stay as they were.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "new text");
    EXPECT_EQ(m->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(window->currentSlot(), -1);
    EXPECT_EQ(labelText("labPage"), "1/2");

    // The platform's count of input-method requests before reactivation; getting the focus back
    // must not raise it.
    const int imeRequests = platform->inputMethodRequests;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(m->hasFocus());
    EXPECT_EQ(m->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(window->currentSlot(), -1);
    // Focus, colour and slot come back exactly as they were when the window was left.
    EXPECT_EQ(platform->inputMethodRequests, imeRequests);
}

// Deleting the only memo from the upper sheet: no sheet stays yellow once the
// focus has gone elsewhere, here to the slider after a page change.
TEST_F(Sheets, AfterDeletingTheOnlyMemoOnTheUpperSheetOnlyTheFocusedSheetIsYellow)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "only");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* upper = sheet("memMemoM1");
    upper->setFocus();
    QApplication::processEvents();
    QWidget elsewhere;   // the question box takes the activation, as a real one does
    // whileAsking runs while each prompt is open; here it shows and activates another window, so
    // the main window loses activation during the delete.
    prompter.whileAsking([&](Prompt) {
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
    });
    prompter.expect(Prompt::ConfirmTrash, Answer::Ok);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    prompter.verify();
    // The helper window is hidden, the main one active again, and the hook cleared with an empty
    // function so later prompts do nothing extra.
    elsewhere.hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    prompter.whileAsking({});

    // Typing on the blank sheet creates a memo; paging with btnNext then moves the focus, after
    // which all three editors must have a white base.
    type(sheet("memMemo0"), "new");
    QTest::mouseClick(control<QToolButton>("btnNext"), Qt::LeftButton);
    QApplication::processEvents();
    const QColor white(0xFF, 0xFF, 0xFF);
    for (const char* name : {"memMemoM1", "memMemo0", "memMemoP1"})
        EXPECT_EQ(sheet(name)->palette().color(QPalette::Base), white) << name;
}

TEST_F(Sheets, DeleteAsksAndMovesTheMemoToTheTrash)
{
    writeSettings(2);
    writeMemo("200001010000000.TXT", "one");
    writeMemo("200001010000010.TXT", "two");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Focusing the upper sheet makes it current before the delete button is pressed.
    sheet("memMemoM1")->setFocus();   // the newest memo becomes current
    QApplication::processEvents();
    ASSERT_EQ(window->currentSlot(), -1);

    // Cancel leaves both files and keeps the upper sheet yellow.
    prompter.expect(Prompt::ConfirmTrash, Answer::Cancel);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_EQ(memoFiles().size(), 2);
    EXPECT_EQ(sheet("memMemoM1")->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));

    // Ok moves the newer memo to the trash; the older one then shows on the upper sheet, and the
    // page count stays two with the blank sheet.
    prompter.expect(Prompt::ConfirmTrash, Answer::Ok);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_EQ(memoFiles(), QStringList{"200001010000000.TXT"});
    EXPECT_EQ(window->pageCount(), 2);
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "one");
    // The trash is looked for under the home's data/Trash/files; any entry there is enough.
    QDirIterator trash(home.root() + "/data/Trash/files");
    EXPECT_TRUE(trash.hasNext()) << "nothing in the trash";
    EXPECT_EQ(prompter.asked().last().second.text, QStringLiteral("ゴミ箱へ移動します"));
}

TEST_F(Sheets, ADeleteTheTrashRefusesKeepsTheMemo)
{
    writeSettings(1);
    writeMemo("200001010000000.TXT", "one");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Position 1 puts the memo on the middle sheet, which the delete then targets.
    control<QSlider>("barPosi")->setValue(1);
    // refuseTrash makes the platform's move to the trash fail; the two prompts are expected in
    // order, the confirmation first and then DeleteFailed.
    platform->refuseTrash = true;
    prompter.expect(Prompt::ConfirmTrash, Answer::Ok).expect(Prompt::DeleteFailed);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_EQ(memoFiles(), QStringList{"200001010000000.TXT"});
    EXPECT_EQ(window->pageCount(), 2);
    // The memo stays on disk, in the page count and on the sheet.
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "one");
}

TEST_F(Sheets, DeletingWithTheAnimationPutsEverySheetBack)
{
    writeSettings(3, true);
    writeMemo("200001010000000.TXT", "one");
    writeMemo("200001010000010.TXT", "two");
    writeMemo("200001010000020.TXT", "three");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // The current editor and a shadow are measured before the delete, so every widget the deletion
    // moves can be checked back in place afterwards.
    const QRect before = control("memMemo0")->geometry();
    const QRect shadowBefore = control("shpMemoP1")->geometry();
    sheet("memMemoM1")->setFocus();
    QApplication::processEvents();
    prompter.expect(Prompt::ConfirmTrash, Answer::Ok);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    // Deleting from the upper sheet removes the newest memo and leaves the other two names.
    EXPECT_EQ(memoFiles(), (QStringList{"200001010000000.TXT", "200001010000010.TXT"}));
    EXPECT_EQ(control("memMemo0")->geometry(), before);
    EXPECT_EQ(control("shpMemoP1")->geometry(), shadowBefore);
    // The next newer memo moves onto the upper sheet and keeps the yellow of the focused sheet.
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "two");
    EXPECT_EQ(sheet("memMemoM1")->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
}

TEST_F(Sheets, DeletingTheOnlyMemoAsTheUpperSheetGivesItsColoursBack)
{
    writeSettings(2, true);
    writeMemo("200001010000000.TXT", "only");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    sheet("memMemoM1")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(window->currentSlot(), -1);
    auto* shadow = control<ShadowShape>("shpMemoM1");
    // The grey is read from the upper shadow before the delete; both that shadow and the current
    // one must show it afterwards.
    const QColor grey = shadow->brushColour();
    prompter.expect(Prompt::ConfirmTrash, Answer::Ok);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_TRUE(memoFiles().isEmpty());
    EXPECT_EQ(shadow->brushColour(), grey);
    EXPECT_EQ(control<ShadowShape>("shpMemo0")->brushColour(), grey);
    // With no memo left the blank sheet is current, slot 0, and the label reads 1/1.
    EXPECT_EQ(window->currentSlot(), 0);
    EXPECT_EQ(labelText("labPage"), "1/1");
}

TEST_F(Sheets, PlainDeleteAndTheBlankSheetCannotBeDeleted)
{
    writeSettings(1);
    writeMemo("200001010000000.TXT", "one");
    // The settings file is read into a record, the byte at trashOffset set to 0 and the record
    // saved back before start; with it, deleting asks ConfirmDelete instead of ConfirmTrash.
    InfoRecord record;
    record.overlay(readFile(home.settingsFile()));
    record.setByteAt(InfoRecord::trashOffset, 0);
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);

    // Delete on the blank middle sheet only says DeleteBlank and removes nothing.
    prompter.expect(Prompt::DeleteBlank);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_EQ(memoFiles().size(), 1);

    sheet("memMemoM1")->setFocus();
    QApplication::processEvents();
    prompter.expect(Prompt::ConfirmDelete, Answer::Ok);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_TRUE(memoFiles().isEmpty());
    // The last memo gone, only the blank page is left.
    EXPECT_EQ(window->pageCount(), 1);
    EXPECT_EQ(labelText("labPage"), "1/1");
}

TEST_F(Sheets, AMemoThatCannotBeWrittenIsKeptAsideUntilASaveSucceeds)
{
    writeSettings(1);
    writeMemo("200001010000000.TXT", "old");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    const QString path = memo("200001010000000.TXT");
    // Only the memo's own path is refused, so the save can still go to a kept copy.
    fileOps.refusePath(path);
    sheet("memMemoM1")->setFocus();
    QApplication::processEvents();
    // Clicks after the focus put "new " before the old text.
    QTest::keyClicks(sheet("memMemoM1"), "new ");

    prompter.expect(Prompt::SaveKeptElsewhere);
    // saveSheet returns true when the text was kept elsewhere; the full-disk test below shows it
    // returning false when the text found no place.
    EXPECT_TRUE(window->saveSheet(-1));
    prompter.verify();
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "new old");
    // Failing again rewrites the one copy, without a second message.
    QTest::keyClicks(sheet("memMemoM1"), "more ");
    // A second failure rewrites the same kept copy, leaving one copy with the latest whole text.
    EXPECT_TRUE(window->saveSheet(-1));
    ASSERT_EQ(keptCopies().size(), 1);
    EXPECT_EQ(readFile(keptCopies().first()), "new more old");

    // Still modified: the next save writes it, and the copy is no longer needed.
    fileOps.refusePath({}, FileOpError::None);
    // With the refusal lifted the sheet is still modified, so this save writes the memo and the
    // kept copy is removed.
    EXPECT_TRUE(window->saveSheet(-1));
    EXPECT_EQ(readFile(path), "new more old");
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(Sheets, AFullDiskUnderTheDataFolderIsReportedWithThatFolder)
{
    writeSettings(1);
    writeMemo("200001010000000.TXT", "old");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // NoSpace is set on the data folder, not on the memo; the message must name that folder and
    // not the memo file.
    fileOps.refusePath(home.dataFolder(), FileOpError::NoSpace);
    type(sheet("memMemoM1"), "new ");
    prompter.expect(Prompt::SaveFailed);
    EXPECT_FALSE(window->saveSheet(-1));
    const QString text = prompter.asked().last().second.text;
    // dataFolder() ends with a separator, so chopped(1) gives the folder name as the message is
    // expected to write it.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(home.dataFolder().chopped(1)))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("200001010000000.TXT"))) << text.toStdString();
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "old");
}

TEST_F(Sheets, AnUnreadableMemoIsReportedOnceAndItsSheetIsNotWritable)
{
    writeSettings(3);
    writeMemo("200001010000000.TXT", "fine");
    writeMemo("200001010000010.TXT", "unreadable");
    // refuseReads fails reads of the second memo only; LoadFailed is expected once, during start.
    fileOps.refuseReads(memo("200001010000010.TXT"));
    prompter.expect(Prompt::LoadFailed);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // The unreadable memo still counts as a page, with the readable one and the blank sheet making
    // three.
    EXPECT_EQ(window->pageCount(), 3);
    // Loading the sheets again must not ask a second time.
    window->loadSheets(window->pageCount(), window->position());   // no second message
    // On the editable sheet, the readable memo can be edited and the other cannot.
    int readOnly = 0;
    // Positions 1 and 2 put each memo on the middle sheet in turn; the order is not assumed, only
    // that exactly one of them is read-only.
    for (int position : {1, 2}) {
        control<QSlider>("barPosi")->setValue(position);
        QPlainTextEdit* m = sheet("memMemo0");
        if (m->toPlainText() == "fine") {
            EXPECT_FALSE(m->isReadOnly());
        } else {
            EXPECT_TRUE(m->isReadOnly());
            ++readOnly;
        }
    }
    EXPECT_EQ(readOnly, 1);
}

TEST_F(Sheets, AMemoWhoseBytesASaveWouldChangeIsGuardedUntilTheUserConvertsIt)
{
    writeSettings(2);
    // The size 12 is given explicitly because the literal holds a NUL, at which the array would
    // otherwise end: 2 + 2 + 3 + 1 + 4 bytes.
    const QByteArray bytes("ok\x81\x20" "bad\0tail", 12);   // a broken pair, then a NUL
    writeFile(memo("200001010000000.TXT"), bytes);
    // Loading such a memo asks MemoBytesAtRisk, and the message names the file in native
    // separators.
    prompter.expect(Prompt::MemoBytesAtRisk);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    prompter.verify();
    const QString said = prompter.asked().last().second.text;
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(memo("200001010000000.TXT")))) << said.toStdString();
    window->loadSheets(window->pageCount(), window->position());   // said once
    QPlainTextEdit* m = sheet("memMemoM1");
    // The sheet starts read-only, so nothing typed can rewrite the bytes unasked.
    EXPECT_TRUE(m->isReadOnly());

    // A key asks first; No leaves the memo as it is.
    prompter.expect(Prompt::ConvertMemo, Answer::No);
    type(m, "x");
    prompter.verify();
    EXPECT_TRUE(m->isReadOnly());
    EXPECT_FALSE(m->toPlainText().contains('x'));
    window->saveSheet(-1);
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), bytes);

    // Yes: that very key goes in, and saving writes what the sheet shows.
    prompter.expect(Prompt::ConvertMemo, Answer::Yes);
    type(m, "y");
    prompter.verify();
    EXPECT_FALSE(m->isReadOnly());
    EXPECT_TRUE(m->toPlainText().contains('y'));
    EXPECT_TRUE(window->saveSheet(-1));
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), memofile::encodeMemo(m->toPlainText()));
}

TEST_F(Sheets, APipeNamedLikeAMemoIsReportedInsteadOfBlockingTheWindow)
{
    writeSettings(1);
    // A FIFO with a lower-case memo name; opening it to read would wait for a writer, so the load
    // must report it instead of waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(memo("200001010000000.txt")).constData(), 0600), 0);
    prompter.expect(Prompt::LoadFailed);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // The pipe still counts as a memo page beside the blank sheet.
    EXPECT_EQ(window->pageCount(), 2);
}

TEST_F(Sheets, PeekSheetsHoldOnlyTheBeginningOfAHugeMemoAndCannotBeEdited)
{
    writeSettings(1);
    QByteArray big;
    // The same line is appended until the file passes 3 MiB of CP932 bytes.
    while (big.size() < 3 * 1024 * 1024)
        big += cp932::encode(QStringLiteral("大きなメモの一行です。\r\n"));
    writeFile(memo("200001010000000.TXT"), big);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* peek = sheet("memMemoM1");
    // The peek sheet's text starts with the first line, its CR LF read as a single LF.
    EXPECT_TRUE(peek->toPlainText().startsWith(QStringLiteral("大きなメモの一行です。\n")));
    EXPECT_LT(peek->toPlainText().size(), 70 * 1024);
    EXPECT_TRUE(peek->isReadOnly());
    // As the centre sheet it is whole and editable, and saving keeps every byte.
    // It is read in the background and goes in behind its head.
    control<QSlider>("barPosi")->setValue(1);
    // The whole memo's character count: decoded characters less one per CR, since each CR LF
    // becomes one LF.
    const qsizetype whole = cp932::decode(big).size() - big.count('\r');
    // Checked right after the page change the sheet is still short, then it must reach the full
    // count within 10 seconds.
    EXPECT_LT(sheet("memMemo0")->toPlainText().size(), whole);   // the page change did not wait
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet("memMemo0")->toPlainText().size() == whole; }, 10000));
    EXPECT_FALSE(sheet("memMemo0")->isReadOnly());
}

TEST_F(Sheets, TheLastFreePlaceBelowTheMemoLimitStillTakesANewMemo)
{
    writeSettings(1);
    QDir().mkpath(home.memoFolder());
    // 2999 empty memos, numbered with four zero-padded digits so they sort in numeric order.
    for (int i = 0; i < 2999; ++i)
        writeFile(memo(QStringLiteral("m%1.txt").arg(i, 4, 10, QLatin1Char('0'))), QByteArray());
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Pages are the memos plus the blank sheet: 2999 + 1 = 3000.
    ASSERT_EQ(window->pageCount(), 3000);
    type(sheet("memMemo0"), "x");
    // One more memo still fits, making 3000 files and 3001 pages; the limit test below starts from
    // exactly that count.
    EXPECT_EQ(window->pageCount(), 3001);
    EXPECT_EQ(memoFiles().size(), 3000);
}

TEST_F(Sheets, AHugeMemoShowsItsHeadAtOnceAndTheRestWhenTheUserGoesToIt)
{
    const QString huge = showHugeMemoOnTheMiddleSheet();
    ASSERT_FALSE(huge.isEmpty());
    QPlainTextEdit* m = sheet("memMemo0");
    EXPECT_LT(m->toPlainText().size(), huge.size());
    // Only the first 1000 characters are compared, enough to show that the sheet holds the memo's
    // start.
    EXPECT_TRUE(huge.startsWith(m->toPlainText().left(1000)));
    EXPECT_TRUE(m->isReadOnly());
    const QByteArray onDisk = readFile(memo("200001010000000.TXT"));
    // Saving a sheet that holds only the head must leave the file as it is, never shorter.
    EXPECT_TRUE(window->saveSheet(0));
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), onDisk);   // never cut short

    // Going to it, the rest goes in a slice at a time: the user types at once,
    // and the typing stays where it was typed.
    type(m, "先頭");
    // The sheet turns editable once the rest is in, while the check after it shows the page still
    // short of the whole memo.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->isReadOnly(); }, 10000));
    EXPECT_LT(m->toPlainText().size(), huge.size());
    EXPECT_TRUE(m->toPlainText().startsWith(QStringLiteral("先頭") + huge.left(1000)));
    EXPECT_TRUE(window->saveSheet(0));
    // The file grows by 4 bytes, the two typed characters at 2 bytes each in CP932.
    EXPECT_EQ(readFile(memo("200001010000000.TXT")).size(), onDisk.size() + 4);   // saved whole
    EXPECT_EQ(m->toPlainText(), QStringLiteral("先頭") + huge);
}

// Going into a huge memo reads it off the window's thread; keys and input-method
// text typed meanwhile wait and go in, in order, where they were typed.
TEST_F(Sheets, WhatIsTypedWhileAHugeMemoIsReadGoesInOnceItIsThere)
{
    const QString huge = showHugeMemoOnTheMiddleSheet();
    ASSERT_FALSE(huge.isEmpty());
    const QString path = memo("200001010000000.TXT");
    const QByteArray onDisk = readFile(path);
    auto* m = static_cast<SheetEdit*>(sheet("memMemo0"));
    const QString head = m->toPlainText();
    ASSERT_LT(head.size(), huge.size());

    // closeGate holds reads of the memo's path until openGate; the wait makes sure the background
    // read has reached the gate.
    fileOps.closeGate(path);
    m->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileOps.readsAtGate() == 1; }, 10000));
    // The cursor starts at the memo's head; Down moves it to the second line, where the key, the
    // input-method commit and the Return all land.
    QTest::keyClick(m, Qt::Key_Down);
    typeText(m, "先");
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("頭"));
    QApplication::sendEvent(m, &commit);
    QTest::keyClick(m, Qt::Key_Return);
    QApplication::processEvents();
    // Nothing went in yet, nothing was refused, nothing was asked.
    EXPECT_EQ(m->toPlainText(), head);
    EXPECT_TRUE(prompter.asked().isEmpty());

    fileOps.openGate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->isReadOnly(); }, 10000));
    // Expected: the first line, LF, the two characters, LF, then everything after the memo's first
    // LF.
    const QString expected = huge.section(QLatin1Char('\n'), 0, 0) + QStringLiteral("\n先頭\n") +
                             huge.mid(huge.indexOf(QLatin1Char('\n')) + 1);
    EXPECT_TRUE(m->toPlainText().startsWith(expected.left(200)));
    EXPECT_TRUE(window->saveSheet(0));
    EXPECT_EQ(m->toPlainText(), expected);
    // Six bytes: 4 for the two characters and 2 for the CR LF written for the Return.
    EXPECT_EQ(readFile(path).size(), onDisk.size() + 6);   // 先頭 and a line break
    EXPECT_TRUE(prompter.asked().isEmpty());
}

// A save point that comes while keys wait takes the whole memo and the keys
// first: it never writes the head alone, and never loses the keys.
TEST_F(Sheets, ASaveWhileKeysWaitForAHugeMemoSavesItWholeWithThem)
{
    const QString huge = showHugeMemoOnTheMiddleSheet();
    ASSERT_FALSE(huge.isEmpty());
    const QString path = memo("200001010000000.TXT");
    const QByteArray onDisk = readFile(path);
    QPlainTextEdit* m = sheet("memMemo0");
    m->setFocus();   // the read starts; its end is said through the event loop
    typeText(m, "AB");
    // The save comes before the event loop delivers the read's end, yet it must still take the
    // whole memo with "AB" at its start.
    EXPECT_TRUE(window->saveSheet(0));
    EXPECT_EQ(m->toPlainText(), QStringLiteral("AB") + huge);
    // Two ASCII characters, so the file grows by 2 bytes.
    EXPECT_EQ(readFile(path).size(), onDisk.size() + 2);
    EXPECT_TRUE(readFile(path).startsWith("AB"));
}

TEST_F(Sheets, AHugeMemoGoingInIsNeverSavedShortAndItsSlicesCannotBeUndone)
{
    writeSettings(1);
    const QString huge = writeHugeMemoBesideASmallOne();
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    const QByteArray onDisk = readFile(memo("200001010000000.TXT"));
    QSlider* slider = control<QSlider>("barPosi");
    QPlainTextEdit* m = sheet("memMemo0");

    // Paging away before the rest is in: nothing written, the next memo shown.
    slider->setFocus();
    QApplication::processEvents();
    slider->setValue(1);
    // Focusing the sheet starts the read; the assertion confirms it has not finished before the
    // page changes again.
    m->setFocus();
    QApplication::processEvents();
    ASSERT_LT(m->toPlainText().size(), huge.size());
    slider->setFocus();
    // Paging away mid-read must show "small" and write nothing to the huge memo.
    slider->setValue(2);
    EXPECT_EQ(m->toPlainText(), QStringLiteral("small"));
    // Waiting lets any slice still on its way arrive, which must not reach the sheet now showing
    // another memo.
    QTest::qWait(50);   // a stale slice would land now
    EXPECT_EQ(m->toPlainText(), QStringLiteral("small"));
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), onDisk);

    // Left alone, it comes in whole; undo has nothing of it to take back, and
    // the sheet has nothing to save.
    slider->setValue(1);
    m->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m->toPlainText().size() == huge.size(); }, 10000));
    EXPECT_EQ(m->toPlainText(), huge);
    // The slices go in without undo steps, so undo leaves the text as it is.
    EXPECT_FALSE(m->document()->isUndoAvailable());
    m->undo();
    EXPECT_EQ(m->toPlainText(), huge);
    // An unmodified sheet has nothing to write, and the file keeps its bytes.
    EXPECT_TRUE(window->saveSheet(0));
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), onDisk);
    // After one real edit the file is the old bytes with "x" in front.
    typeText(m, "x");
    EXPECT_TRUE(window->saveSheet(0));
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), "x" + onDisk);
}

TEST_F(Sheets, AMemoTooLargeToEditShowsOnlyItsHeadAndSaysSoOnce)
{
    writeSettings(1);
    QByteArray line = cp932::encode(QStringLiteral("とても大きなメモの一行\r\n"));
    QByteArray huge;
    // 9 << 20 is 9 MiB; the same CP932 line is appended until the file passes that size.
    huge.reserve(9 << 20);
    while (huge.size() < (9 << 20))
        huge += line;
    writeFile(memo("200001010000000.TXT"), huge);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // The slider holds the focus during paging, so the question comes only when the sheet takes
    // the focus.
    control<QSlider>("barPosi")->setFocus();
    QApplication::processEvents();
    control<QSlider>("barPosi")->setValue(1);
    QPlainTextEdit* m = sheet("memMemo0");

    prompter.expect(Prompt::MemoTooLarge);
    m->setFocus();
    prompter.verify();
    EXPECT_TRUE(m->isReadOnly());
    EXPECT_LT(m->toPlainText().size(), 100000);
    // Key X on the read-only sheet adds nothing.
    QTest::keyClick(m, Qt::Key_X);
    EXPECT_FALSE(m->toPlainText().contains('x'));
    // Moving the focus away and back must not ask again.
    control<QSlider>("barPosi")->setFocus();
    QApplication::processEvents();
    m->setFocus();   // said once
    QApplication::processEvents();
    // Saving leaves the file byte for byte, though the sheet shows only its head.
    EXPECT_TRUE(window->saveSheet(0));
    EXPECT_EQ(readFile(memo("200001010000000.TXT")), huge);
}

TEST_F(Sheets, AtTheMemoLimitTypingOnTheBlankSheetIsRefused)
{
    writeSettings(1);
    QDir().mkpath(home.memoFolder());
    // 3000 empty memos, one more than the previous test, reach the limit.
    for (int i = 0; i < 3000; ++i)
        writeFile(memo(QStringLiteral("m%1.txt").arg(i, 4, 10, QLatin1Char('0'))), QByteArray());
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // 3000 memos plus the blank sheet.
    ASSERT_EQ(window->pageCount(), 3001);
    prompter.expect(Prompt::MaxFiles);
    type(sheet("memMemo0"), "x");
    // The message's caption and text are compared exactly.
    EXPECT_EQ(prompter.asked().last().second.caption, QStringLiteral("zo Memo"));
    EXPECT_EQ(prompter.asked().last().second.text,
              QStringLiteral("最大ファイル数に達しました。これ以上扱えません。"));
    // The blank sheet keeps nothing of the refused key, and no file is created.
    EXPECT_TRUE(sheet("memMemo0")->toPlainText().isEmpty());
    EXPECT_EQ(window->pageCount(), 3001);
    EXPECT_EQ(memoFiles().size(), 3000);
}

TEST_F(Sheets, PastedAndComposedTextShowsWhatTheFileWillHold)
{
    writeSettings(1);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* m = sheet("memMemo0");
    m->setFocus();
    QApplication::clipboard()->setText(QString::fromUtf16(u"aé😀b"));
    m->paste();
    // Pasted characters the file cannot hold each become one '?', the emoji included although it
    // takes two UTF-16 units.
    EXPECT_EQ(m->toPlainText(), "a??b");
    m->moveCursor(QTextCursor::End);
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf16(u"日本ü"));
    QApplication::sendEvent(m, &composed);
    // Committed input-method text is handled the same way: the last character becomes '?' while
    // the first two stay.
    EXPECT_EQ(m->toPlainText(), QString::fromUtf16(u"a??b日本?"));
    window->saveSheet(0);
    // Decoding the saved bytes gives back exactly what the sheet shows.
    EXPECT_EQ(cp932::decode(readFile(memo("202612120930074.TXT"))), QString::fromUtf16(u"a??b日本?"));
}

// A composition that is cancelled, or an input-method event that commits
// nothing, leaves the blank sheet blank: a memo starts with committed text.
TEST_F(Sheets, ACompositionThatCommitsNothingMakesNoMemo)
{
    writeSettings(1);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    QPlainTextEdit* blank = sheet("memMemo0");
    blank->setFocus();
    // A preedit string only, no commit; then an event with nothing in it ends the composition,
    // then an explicit empty commit follows.
    QInputMethodEvent composing(QStringLiteral("aiu"), {});
    QApplication::sendEvent(blank, &composing);
    QInputMethodEvent cancelled;
    QApplication::sendEvent(blank, &cancelled);
    QInputMethodEvent nothing;
    nothing.setCommitString(QString());
    QApplication::sendEvent(blank, &nothing);
    // Even at a save point no memo appears: the folder stays empty and only the blank page exists.
    window->saveSheet(0);
    EXPECT_TRUE(memoFiles().isEmpty());
    EXPECT_EQ(window->pageCount(), 1);

    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("あいう"));
    // A non-empty commit starts a memo at once, without any key.
    QApplication::sendEvent(blank, &committed);
    EXPECT_EQ(memoFiles().size(), 1);
    EXPECT_EQ(window->pageCount(), 2);
}

TEST_F(Sheets, CharactersTheMemoFileCannotHoldAreRefusedAtEntry)
{
    writeSettings(1);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Typed keys differ from paste: characters the file cannot hold are dropped, not replaced,
    // leaving "ab".
    type(sheet("memMemo0"), QString::fromUtf16(u"aé😀b"));
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "ab");
    window->saveSheet(0);
    EXPECT_EQ(readFile(memo("202612120930074.TXT")), "ab");
}

// ------------------------------------------------------------ a very narrow window

// Counts what reaches the sheets to lay them out again: layout requests and
// queued calls (a scroll bar's range change reaches its sheet as one).
class SheetRelayouts : public QObject {
public:
    // Far above the 20 the test allows, so a sheet that settles never reaches it.
    static constexpr int limit = 1000;
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only LayoutRequest and queued MetaCall events addressed to a SheetEdit are counted;
        // events to any other object pass untouched.
        if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::MetaCall) &&
            qobject_cast<const SheetEdit*>(watched)) {
            // Far past what a settling layout needs they are held back: a sheet
            // that never settles then fails the test instead of spinning it.
            if (++count > limit)
                return true;
        }
        // Returning false passes every counted event on to its sheet until the limit is passed.
        return false;
    }
};

// One row of the narrow-window table; its name becomes the instantiated test's suffix.
struct NarrowCase {
    const char* name;
    int width;   // of the window
    int lines;   // of the memo on the current sheet
    int bar;     // 1: the sheet shows its scroll bar, 0: it does not, -1: either
};

class NarrowWindow : public Sheets, public testing::WithParamInterface<NarrowCase> {};

// A sheet only a few pixels wide used to show and hide its scroll bar at every
// turn of the event loop, for as long as the window stayed that narrow.
TEST_P(NarrowWindow, SettlesWithAMemoOfAnyLengthOnTheCurrentSheet)
{
    const NarrowCase& c = GetParam();
    writeSettings(1);
    QString text;
    for (int i = 0; i < c.lines; ++i)
        text += QStringLiteral("%1 行目: 買い物と予定のメモ\n").arg(i);
    writeMemo("200001010000000.TXT", text);
    writeMemo("200001010000010.TXT", "one line");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // Position 1 shows the long memo, since its name sorts first.
    control<QSlider>("barPosi")->setValue(1);
    QApplication::processEvents();
    ASSERT_TRUE(sheet("memMemo0")->toPlainText().startsWith(QStringLiteral("0 行目")));

    SheetRelayouts relayouts;
    // Installed on the application, the filter sees events to every sheet; it goes in only after
    // paging, so the load's own layouts are not counted.
    QApplication::instance()->installEventFilter(&relayouts);
    // Only the width changes; the window keeps its height.
    window->resize(c.width, window->height());
    // Far more turns of the event loop than a layout needs to settle.
    for (int turn = 0; turn < 50; ++turn)
        QApplication::processEvents();
    QApplication::instance()->removeEventFilter(&relayouts);
    // At most 20 counted events over 50 turns; a sheet that kept toggling its scroll bar would
    // post far more.
    EXPECT_LE(relayouts.count, 20);
    // A bar of -1 leaves the scroll bar unchecked for widths where either state is accepted.
    if (c.bar >= 0) {
        EXPECT_EQ(sheet("memMemo0")->verticalScrollBar()->isVisible(), c.bar == 1);
    }
    // The resize must leave the memo's text untouched.
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), text);
}

// The name lambda gives each row its own suffix; gtest accepts only letters, digits and
// underscores there, hence names like w90_twoLines.
INSTANTIATE_TEST_SUITE_P(
    Table, NarrowWindow,
    testing::Values(NarrowCase{"w90_twoLines", 90, 2, 0}, NarrowCase{"w90_fiveLines", 90, 5, -1},
                    NarrowCase{"w90_twentyLines", 90, 20, -1},
                    NarrowCase{"w100_tenLines", 100, 10, -1},
                    NarrowCase{"w110_fiveLines", 110, 5, -1},
                    NarrowCase{"w110_twentyLines", 110, 20, -1},
                    NarrowCase{"w110_fortyLines", 110, 40, -1},
                    NarrowCase{"w120_tenLines", 120, 10, -1},
                    // A sheet of ordinary width still scrolls a memo taller than itself.
                    NarrowCase{"w447_twentyLines", 447, 20, 0},
                    NarrowCase{"w447_fortyLines", 447, 40, 1}),
    [](const testing::TestParamInfo<NarrowCase>& i) { return std::string(i.param.name); });

} // namespace
