// Paging the real main window: slider, buttons, wheel, keys, neighbour clicks.
#include "support/window_fixture.h"
#include "platform/cp932.h"
#include "platform/single_instance.h"
#include "store/creation_index.h"
#include "store/newest_record.h"

#include <QAbstractTextDocumentLayout>
#include <QDeadlineTimer>
#include <QDir>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QTextBlock>
#include <QWheelEvent>

#include <array>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using platform::Answer;
using platform::FileOpError;
using platform::InstanceGuard;
using platform::Prompt;
using window::TfrmPirupoMemo;

namespace {

// The memos' names carry rising times, so name order is also age order and memo i sits on page i.
class Paging : public WindowFixture {
protected:
    // Memos "memo 1" .. "memo n", oldest first by their names' times.
    void prepare(int sheetCount, int memos, bool smooth = false)
    {
        writeSettings(sheetCount, smooth);
        for (int i = 1; i <= memos; ++i)
            writeFile(memo(name(i)), QStringLiteral("memo %1").arg(i).toLatin1());
        ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
        // There is one page more than there are memos: the blank sheet at the end.
        ASSERT_EQ(window->pageCount(), memos + 1);
    }
    // i is padded to two digits: name(1) is 200001010001000.TXT and name(12) is
    // 200001010012000.TXT.
    static QString name(int i) { return QStringLiteral("2000010100%1000.TXT").arg(i, 2, 10, QLatin1Char('0')); }
    QSlider* slider() const { return control<QSlider>("barPosi"); }
    // One notch is an angle delta of 120. A negative count turns the wheel towards the user.
    void wheel(QWidget* over, int notches) { wheelBy(over, 120 * notches); }
    // A high-resolution wheel delivers a notch in pieces.
    void wheelBy(QWidget* over, int angle)
    {
        const QPoint local = over->rect().center();
        const QPointF global = over->mapToGlobal(local);
        // The event carries a vertical angle delta and no pixel delta. sendEvent delivers it at
        // once to the given widget.
        QWheelEvent e(local, global, QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    }
};

// Start-up shows the newest memos from a quick look at the folder; the rest
// of the list follows with the first paint, or sooner with the first key.
class QuickStart : public Paging {
protected:
    // Started, shown, and no event delivered yet.
    void startUnpainted()
    {
        writeSettings(3);
        for (int i = 1; i <= 6; ++i)
            writeFile(memo(name(i)), QStringLiteral("memo %1").arg(i).toLatin1());
        // FormCreate is called directly and no event loop runs. Even before the first paint there
        // are already 7 pages, and the two upper sheets show the newest memos.
        window = std::make_unique<TfrmPirupoMemo>(deps());
        ASSERT_EQ(window->FormCreate(), TfrmPirupoMemo::StartOutcome::Running);
        EXPECT_EQ(window->pageCount(), 7);
        EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "memo 6");
        EXPECT_EQ(sheet("memMemoM2")->toPlainText(), "memo 5");
    }
};

TEST_F(QuickStart, TheWholeListIsThereOnceTheWindowIsPainted)
{
    startUnpainted();
    // Waiting for exposure lets the first paint load the whole list, and processEvents delivers
    // what that paint queued.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    // Pages 1, 3 and 4 hold memos older than those the quick look loaded, so they can only come
    // from the whole list.
    for (const int page : {1, 3, 4}) {
        slider()->setValue(page);
        EXPECT_EQ(sheet("memMemo0")->toPlainText(), QStringLiteral("memo %1").arg(page));
    }
    // The last setValue left position 4 of 7 pages.
    EXPECT_EQ(labelText("labPage"), "4/7");
}

// A start after a session that left the folder still shows the newest memos
// it kept, reading neither the folder nor the creation index; the whole list
// that follows reads the index, keeping every memo's place.
TEST_F(QuickStart, AStartFromTheKeptNewestMemosKeepsTheCreationIndex)
{
    writeSettings(3);
    for (int i = 1; i <= 6; ++i)
        writeFile(memo(name(i)), QStringLiteral("memo %1").arg(i).toLatin1());
    // Memo 6 was copied in from an older folder: only the index keeps it first.
    const QString indexFile = home.dataFolder() + QStringLiteral("created.idx");
    // The index is built for the memo folder and saved through fileOps to created.idx in the data
    // folder.
    store::CreationIndex index;
    index.reset(home.memoFolder());
    // Memos 1 to 5 settle at times above 1,000,000 that rise with i, and memo 6 settles at 1000.
    // By the index, memo 6 is the oldest although its name is the newest.
    for (int i = 1; i <= 5; ++i)
        index.settle(memo(name(i)), 1'000'000 + filetimes::LocalFileTime(i) * 10'000'000);
    index.settle(memo(name(6)), 1000);
    ASSERT_TRUE(index.save(fileOps, indexFile));
    // The folder has been still for a minute.
    struct timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 60, 0}};
    // utimensat leaves the access time alone (UTIME_OMIT) and sets the folder's modification time
    // to a minute ago.
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(home.memoFolder()).constData(), times, 0), 0);
    // The kept record is only usable where the file system keeps exact folder times, so elsewhere
    // the test skips.
    if (!filetimes::keepsExactFolderTimes(home.memoFolder()))
        GTEST_SKIP() << "the temporary folder's file system keeps no exact folder times";

    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    // Destroying the window ends the first session. It must have left a newest record that
    // readNewestRecord accepts for this folder and index.
    window.reset();
    // kept is the index as the first session left it. The second session must not change it.
    const QByteArray kept = readFile(indexFile);
    ASSERT_TRUE(store::readNewestRecord(home.dataFolder() + QStringLiteral("newest.dat"),
                                        home.memoFolder(), indexFile, 2));

    window = std::make_unique<TfrmPirupoMemo>(deps());
    ASSERT_EQ(window->FormCreate(), TfrmPirupoMemo::StartOutcome::Running);
    EXPECT_EQ(window->pageCount(), 7);
    // The second start shows memos 5 and 4 as the newest, as the index orders them, and not memo 6
    // whose name is newest.
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "memo 5");
    EXPECT_EQ(sheet("memMemoM2")->toPlainText(), "memo 4");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    slider()->setValue(1);
    // Once the whole list is loaded, page 1 is memo 6, the oldest by the index.
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "memo 6");
    EXPECT_EQ(readFile(indexFile), kept);
}

// The slider moved by code (an assistive tool, say) rather than by a key.
TEST_F(QuickStart, APageChangeBeforeTheFirstPaintFindsTheWholeList)
{
    startUnpainted();
    // The quick look knows only the newest memos, so a setValue before any paint must fetch the
    // whole list itself to reach pages 1 and 2.
    slider()->setValue(2);
    EXPECT_EQ(window->position(), 2);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "memo 2");
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "memo 1");
}

TEST_F(QuickStart, AKeyBeforeTheFirstPaintFindsTheWholeList)
{
    startUnpainted();
    // Home goes to page 1, which forces the whole list just as a paint would.
    QTest::keyClick(slider(), Qt::Key_Home);
    EXPECT_EQ(window->position(), 1);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "memo 1");
    EXPECT_EQ(sheet("memMemoP1")->toPlainText(), "memo 2");
}

TEST_F(Paging, SliderValueIsThePositionAndSettingTheSameValueDoesNothing)
{
    prepare(1, 5);
    slider()->setValue(2);
    EXPECT_EQ(window->position(), 2);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "memo 2");
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "memo 1");
    EXPECT_EQ(sheet("memMemoP1")->toPlainText(), "memo 3");
    EXPECT_EQ(labelText("labPage"), "2/6");

    // An edit that is not reloaded proves nothing was reloaded.
    sheet("memMemo0")->setPlainText("edited, unsaved");
    // Setting the value the slider already has must not reload the sheets, so the unsaved edit
    // stays.
    slider()->setValue(2);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "edited, unsaved");
}

TEST_F(Paging, PagingSavesTheEditedSheetFirst)
{
    prepare(1, 3);
    slider()->setValue(2);
    QPlainTextEdit* m = sheet("memMemo0");
    m->setFocus();
    m->moveCursor(QTextCursor::End);
    QTest::keyClicks(m, " changed");
    // Leaving page 2 saves it first. Only memo 2's file changes.
    slider()->setValue(3);
    EXPECT_EQ(readFile(memo(name(2))), "memo 2 changed");
    EXPECT_EQ(readFile(memo(name(1))), "memo 1");
    EXPECT_EQ(readFile(memo(name(3))), "memo 3");
}

TEST_F(Paging, APageChangeFromASheetThatCannotBeSavedKeepsItsTextAside)
{
    prepare(1, 3);
    slider()->setValue(2);
    // Writes to memo 2's file fail from here until the refusal is lifted.
    fileOps.refusePath(memo(name(2)));
    QPlainTextEdit* m = sheet("memMemo0");
    m->setFocus();
    // After a load the cursor sits at position 0, so the typed text ends up in front: "typed memo
    // 2".
    QTest::keyClicks(m, "typed ");
    // The page change still goes ahead. The unsaved text goes to a copy kept elsewhere, the prompt
    // says so, and the memo file keeps its old text.
    prompter.expect(Prompt::SaveKeptElsewhere);
    slider()->setValue(3);
    fileOps.refusePath({}, FileOpError::None);
    EXPECT_EQ(window->position(), 3);
    EXPECT_EQ(readFile(memo(name(2))), "memo 2");
    ASSERT_EQ(keptCopies().size(), 1);
    const QString copy = keptCopies().first();
    EXPECT_EQ(readFile(copy), "typed memo 2");

    // Back on that memo the sheet shows its file: saving a new edit there must
    // leave the copy, which holds the only trace of the earlier text.
    slider()->setValue(2);
    m->setFocus();
    QTest::keyClicks(m, "x");
    // saveSheet(0) saves the current sheet. This time the write is allowed.
    EXPECT_TRUE(window->saveSheet(0));
    EXPECT_EQ(readFile(memo(name(2))), "xmemo 2");
    EXPECT_EQ(keptCopies(), QStringList{copy});
}

TEST_F(Paging, EditsUndoneToTheFileTextNeedNoSave)
{
    prepare(1, 3);
    slider()->setValue(2);
    fileOps.refusePath(memo(name(2)));   // a save would fail and stop the page change
    QPlainTextEdit* m = sheet("memMemo0");
    m->setFocus();
    QTest::keyClicks(m, "ab");
    // Once the undos bring the text back to what the file holds, the page change asks nothing,
    // although a save would fail.
    QTest::keyClick(m, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(m, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(m->toPlainText(), "memo 2");
    slider()->setValue(3);   // no question: nothing to save
    EXPECT_EQ(window->position(), 3);
    fileOps.refusePath({}, FileOpError::None);
}

TEST_F(Paging, ButtonsStepByOneAndStopAtTheEnds)
{
    prepare(1, 2);
    auto* prev = control<QToolButton>("btnPrev");
    auto* next = control<QToolButton>("btnNext");
    // With 2 memos, page 3 is the blank sheet, so Next does nothing there. The click still gives
    // the slider the focus.
    QTest::mouseClick(next, Qt::LeftButton);   // already at the blank sheet
    EXPECT_EQ(window->position(), 3);
    EXPECT_TRUE(slider()->hasFocus());
    QTest::mouseClick(prev, Qt::LeftButton);
    QTest::mouseClick(prev, Qt::LeftButton);
    // Three Prev clicks from page 3 stop at page 1.
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(window->position(), 1);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(window->position(), 2);
}

TEST_F(Paging, SliderKeysMoveTowardsTheNewestMemo)
{
    // 30 memos give 31 pages. Home goes to 1, Down adds 1, PageDown adds 10 (2 to 12), Up takes 1,
    // End goes to 31, and Left and Right step by 1.
    prepare(1, 30);
    slider()->setFocus();
    QTest::keyClick(slider(), Qt::Key_Home);
    EXPECT_EQ(window->position(), 1);
    QTest::keyClick(slider(), Qt::Key_Down);
    EXPECT_EQ(window->position(), 2);
    QTest::keyClick(slider(), Qt::Key_PageDown);
    EXPECT_EQ(window->position(), 12);
    QTest::keyClick(slider(), Qt::Key_Up);
    EXPECT_EQ(window->position(), 11);
    QTest::keyClick(slider(), Qt::Key_End);
    EXPECT_EQ(window->position(), 31);
    QTest::keyClick(slider(), Qt::Key_Left);
    EXPECT_EQ(window->position(), 30);
    QTest::keyClick(slider(), Qt::Key_Right);   // like Down on a vertical track
    EXPECT_EQ(window->position(), 31);
}

TEST_F(Paging, ForwardOntoTheBlankSheetResetsTheLowerCurrentSheet)
{
    // Five pages on three sheets. Focusing the lower sheet at position 3 makes it current (slot
    // 1), and the label shows position plus slot, 4/5. On page 5 no memo lies below, so the slot
    // goes back to 0.
    prepare(3, 4);
    slider()->setValue(3);
    sheet("memMemoP1")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(window->currentSlot(), 1);
    EXPECT_EQ(labelText("labPage"), "4/5");
    slider()->setValue(5);
    EXPECT_EQ(window->currentSlot(), 0);
    EXPECT_EQ(labelText("labPage"), "5/5");
}

// sheets is how many sheets are shown, target is the object name that is clicked, and the last two
// fields are the expected position and current slot afterwards.
struct ClickCase {
    int sheets;
    const char* target;
    int positionAfter;
    int currentSlotAfter;
};
class NeighbourClicks : public Paging, public testing::WithParamInterface<ClickCase> {};

TEST_P(NeighbourClicks, SelectOrPageToTheClickedSheet)
{
    const ClickCase c = GetParam();
    prepare(c.sheets, 6);
    slider()->setValue(4);
    QWidget* target = control(c.target);
    ASSERT_TRUE(target->isVisible());
    // Mouse events on a plain text edit arrive at its viewport, so the click is sent there.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(target))
        target = edit->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(window->position(), c.positionAfter);
    EXPECT_EQ(window->currentSlot(), c.currentSlotAfter);
    // The label is position plus slot over 7 pages. For example, {3, memMemoP1, 4, 1} reads 5/7.
    EXPECT_EQ(labelText("labPage"),
              QStringLiteral("%1/7").arg(c.positionAfter + c.currentSlotAfter));
    EXPECT_FALSE(slider()->hasFocus());   // nothing fell through to the background
}

// Six memos, at position 4. With one sheet, a neighbour click pages to it. With more sheets,
// clicking the nearest neighbour selects it in place, and clicking the farther one pages by one
// while keeping that slot. A neighbour's shadow or date label acts like its sheet. The current
// sheet's own shadow and label do nothing, and so does labDateP1 on three sheets.
INSTANTIATE_TEST_SUITE_P(
    Table, NeighbourClicks,
    testing::Values(ClickCase{1, "memMemoM1", 3, 0}, ClickCase{1, "memMemoP1", 5, 0},
                    ClickCase{2, "memMemoM2", 3, -1}, ClickCase{2, "memMemoM1", 4, -1},
                    ClickCase{2, "shpMemoM1", 4, -1}, ClickCase{2, "labDateM1", 4, -1},
                    ClickCase{2, "memMemoP1", 5, 0}, ClickCase{3, "memMemoP1", 4, 1},
                    ClickCase{3, "memMemoP2", 5, 1}, ClickCase{3, "shpMemoP2", 5, 1},
                    ClickCase{3, "labDateM2", 3, -1},
                    // These do nothing at all.
                    ClickCase{2, "shpMemo0", 4, 0}, ClickCase{2, "labDate0", 4, 0},
                    ClickCase{3, "labDateP1", 4, 0}));

TEST_F(Paging, WheelOverAShadowPagesAndOverASheetScrollsItsText)
{
    prepare(1, 4);
    slider()->setValue(2);
    wheel(control("shpMemo0"), -1);   // towards the user: next memo
    EXPECT_EQ(window->position(), 3);
    // Paging by the wheel moves the focus to the slider.
    EXPECT_TRUE(slider()->hasFocus());

    // With the slider focused, it handles the wheel itself: one page per notch.
    wheel(control("labDate0"), -1);
    EXPECT_EQ(window->position(), 4);

    // Over a sheet while the search box holds the focus: nothing.
    QString longText;
    for (int i = 0; i < 200; ++i)
        longText += QStringLiteral("line %1\n").arg(i);
    sheet("memMemo0")->setPlainText(longText);
    QScrollBar* bar = sheet("memMemo0")->verticalScrollBar();
    control("edtSearch")->setFocus();
    QApplication::processEvents();
    wheel(sheet("memMemo0")->viewport(), -1);
    EXPECT_EQ(window->position(), 4);
    // While the search box holds the focus, a wheel turn over the sheet neither pages nor scrolls
    // it.
    EXPECT_EQ(bar->value(), 0);

    // With the sheet focused it scrolls its own text, never the page.
    sheet("memMemo0")->setFocus();
    QApplication::processEvents();
    wheel(sheet("memMemo0")->viewport(), -1);
    EXPECT_EQ(window->position(), 4);
    // Three lines of its own, and the platform's scroll besides.
    EXPECT_EQ(bar->value(), 3 + QApplication::wheelScrollLines());

    // Over the lower look-only sheet the wheel neither pages nor scrolls it.
    sheet("memMemoP2")->setPlainText(longText);
    wheel(sheet("memMemoP2")->viewport(), -1);
    EXPECT_EQ(window->position(), 4);
    EXPECT_EQ(sheet("memMemoP2")->verticalScrollBar()->value(), 0);
}

TEST_F(Paging, TheWheelOverTheFocusedSliderMovesOnePagePerNotch)
{
    prepare(1, 10);
    slider()->setValue(2);
    slider()->setFocus();
    QApplication::processEvents();
    // One notch towards the user goes one page forward. Two notches away go back two, from 3 to 1.
    wheel(slider(), -1);
    EXPECT_EQ(window->position(), 3);
    wheel(slider(), 2);
    EXPECT_EQ(window->position(), 1);
}

TEST_F(Paging, PiecesOfANotchOverTheFocusedSliderAddUpToOnePage)
{
    prepare(1, 10);
    slider()->setValue(2);
    slider()->setFocus();
    QApplication::processEvents();
    // -60 is half a notch: the first does nothing and the second completes -120 and pages once.
    // Then +90 twice sums to +180, one notch and 60 left over, so the slider goes back one page.
    wheelBy(slider(), -60);
    EXPECT_EQ(window->position(), 2);
    wheelBy(slider(), -60);
    EXPECT_EQ(window->position(), 3);
    wheelBy(slider(), 90);
    wheelBy(slider(), 90);
    EXPECT_EQ(window->position(), 2) << "a notch and a half back";
}

TEST_F(Paging, TabIsTextAndTheFocusKeysWalkTheSheetsThenTheSlider)
{
    prepare(3, 4);
    slider()->setValue(3);
    QPlainTextEdit* m1 = sheet("memMemoM1");
    m1->setFocus();
    // Tab is inserted into the text instead of moving the focus. Ctrl+Tab walks M1, 0, P1 and then
    // the slider.
    QTest::keyClick(m1, Qt::Key_Tab);
    EXPECT_TRUE(m1->toPlainText().contains('\t'));
    EXPECT_TRUE(m1->hasFocus());
    QTest::keyClick(m1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(sheet("memMemo0")->hasFocus());
    QTest::keyClick(sheet("memMemo0"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(sheet("memMemoP1")->hasFocus());
    QTest::keyClick(sheet("memMemoP1"), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(slider()->hasFocus());
    // Leaving the edited upper sheet saved it.
    EXPECT_EQ(readFile(memo(name(2))), "\tmemo 2");
}

TEST_F(Paging, CtrlAAndCtrlFActOnTheCurrentSheetAndTheSearchBox)
{
    prepare(1, 2);
    slider()->setValue(1);
    slider()->setFocus();
    // Ctrl+A pressed on the slider selects the whole text of the current sheet. Ctrl+F then moves
    // the focus to the search box.
    QTest::keyClick(slider(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(sheet("memMemo0")->textCursor().selectedText(), "memo 1");
    QTest::keyClick(slider(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(control("edtSearch")->hasFocus());
}

TEST_F(Paging, TheScrollAnimationPlaysFourteenFramesOnlyWhenSmoothScrollIsOn)
{
    prepare(1, 3, true);
    slider()->setValue(2);
    // Fourteen frames are played, and no widget named scrollStrip is left behind once the step
    // ends.
    EXPECT_EQ(window->animationFramesShown(), 14);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "memo 2");
    EXPECT_EQ(window->findChild<QWidget*>("scrollStrip"), nullptr);
}

TEST_F(Paging, WithoutSmoothScrollNothingIsAnimated)
{
    prepare(1, 3, false);
    slider()->setValue(2);
    EXPECT_EQ(window->animationFramesShown(), 0);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "memo 2");
}

TEST_F(Paging, TypingOnTheLowerBlankSheetWithThreeSheetsStartsAMemoThere)
{
    // Three sheets, 2 memos, position 2: the lower sheet is the blank page 3. Typing there starts
    // a memo, so the page count grows to 4 while the position stays.
    prepare(3, 2);
    slider()->setValue(2);
    QPlainTextEdit* p1 = sheet("memMemoP1");
    p1->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(p1, "below");
    EXPECT_EQ(window->position(), 2);
    EXPECT_EQ(window->pageCount(), 4);
    // saveSheet(1) saves the lower sheet, slot 1, which writes the new memo's file.
    window->saveSheet(1);
    EXPECT_EQ(readFile(memo("202612120930074.TXT")), "below");
}

TEST_F(Paging, TypingOnTheUpperSheetNeverStartsAMemo)
{
    prepare(2, 1);
    QPlainTextEdit* m1 = sheet("memMemoM1");
    m1->setFocus();
    // On 2 pages at the blank sheet, the upper sheet shows memo 1. Typing there adds no page and
    // no file.
    QTest::keyClicks(m1, "x");
    EXPECT_EQ(window->pageCount(), 2);
    EXPECT_EQ(QDir(home.memoFolder()).entryList(QDir::Files).size(), 1);
}

// pirupomemo --new from a second launch: the window comes to the blank sheet
// with the focus in it, the edited sheet saved on the way.
TEST_F(Paging, ANewMemoHandOverGoesToTheBlankSheetWithTheFocus)
{
    prepare(1, 5);
    slider()->setValue(2);
    QPlainTextEdit* m = control<QPlainTextEdit>("memMemo0");
    m->setFocus();
    QApplication::processEvents();
    typeText(m, "edited ");
    // The first guard is created as the first instance and given to the window. The window then
    // hears what a second guard with the same key sends.
    auto first = std::make_unique<InstanceGuard>(QStringLiteral("pagingnew"));
    ASSERT_TRUE(first->createdNew());
    window->adoptInstanceGuard(std::move(first));
    InstanceGuard second(QStringLiteral("pagingnew"));
    ASSERT_TRUE(second.sendHandOver(InstanceGuard::HandOver::NewMemo));
    // The hand-over arrives through the event loop, so the test waits up to 5 seconds for page 6,
    // the blank page after 5 memos.
    QDeadlineTimer deadline(5000);
    while (window->position() != 6 && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(window->position(), 6);
    EXPECT_EQ(window->currentSlot(), 0);
    EXPECT_EQ(QApplication::focusWidget(), control("memMemo0"));
    EXPECT_TRUE(control<QPlainTextEdit>("memMemo0")->toPlainText().isEmpty());
    EXPECT_EQ(readFile(memo(name(2))), "edited memo 2");
}

TEST_F(Paging, ShortcutsReachTheButtonsBesideTheSheet)
{
    prepare(1, 3);
    slider()->setValue(2);
    QPlainTextEdit* m = control<QPlainTextEdit>("memMemo0");
    m->setFocus();
    QApplication::processEvents();
    // Ctrl+Shift+D typed in the sheet reaches the trash button, and answering Cancel keeps all 4
    // pages. Ctrl+comma then opens the settings panel.
    prompter.expect(Prompt::ConfirmTrash, Answer::Cancel);
    QTest::keyClick(m, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    prompter.verify();
    EXPECT_EQ(window->pageCount(), 4);
    QTest::keyClick(m, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(window->settingsPanelOpen());
}

} // namespace

namespace {

// The five sheets' names, upper to lower, and what each shows at `position`
// of memos "memo 1" .. "memo n" (none past either end).
const char* const sheetNames[] = {"memMemoM2", "memMemoM1", "memMemo0", "memMemoP1", "memMemoP2"};

class HandedPages : public Paging {
protected:
    // Sheet k shows memo position+k, and an empty text outside 1..memos. Hidden sheets are
    // skipped, so the check also fits fewer sheets.
    void expectSheetsAt(int position, int memos)
    {
        for (int k = -2; k <= 2; ++k) {
            const int entry = position + k;
            QPlainTextEdit* m = sheet(sheetNames[k + 2]);
            if (!m->isVisible())
                continue;
            const QString expected =
                entry >= 1 && entry <= memos ? QStringLiteral("memo %1").arg(entry) : QString();
            EXPECT_EQ(m->toPlainText(), expected) << "sheet " << k << " at " << position;
            // As freshly loaded: nothing to undo, unmodified, at the top of the text.
            EXPECT_FALSE(m->document()->isUndoAvailable()) << "sheet " << k;
            EXPECT_FALSE(m->document()->isModified()) << "sheet " << k;
            EXPECT_EQ(m->textCursor().position(), 0) << "sheet " << k;
        }
    }
};

TEST_F(HandedPages, AOnePageStepHandsTheLaidOutSheetsOnAndAJumpLoadsAsBefore)
{
    prepare(3, 8);
    slider()->setValue(4);
    // Each sheet's QTextDocument pointer is kept to show that a one-page step moves documents up
    // rather than loading new ones.
    std::array<QTextDocument*, 5> before{};
    for (int s = 0; s < 5; ++s)
        before[static_cast<size_t>(s)] = sheet(sheetNames[s])->document();
    QTest::mouseClick(control<QToolButton>("btnNext"), Qt::LeftButton);
    ASSERT_EQ(window->position(), 5);
    // Each sheet took the document its lower neighbour had laid out.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(sheet(sheetNames[s])->document(), before[static_cast<size_t>(s + 1)]) << s;
    expectSheetsAt(5, 8);
    // Two steps back and the jumps to 8 and 1 must each leave the sheets as if freshly loaded.
    QTest::mouseClick(control<QToolButton>("btnPrev"), Qt::LeftButton);
    QTest::mouseClick(control<QToolButton>("btnPrev"), Qt::LeftButton);
    expectSheetsAt(3, 8);
    slider()->setValue(8);
    expectSheetsAt(8, 8);
    slider()->setValue(1);
    expectSheetsAt(1, 8);
}

TEST_F(HandedPages, AnEditSavedOnTheWayOnComesBackWithNothingToUndoAndUndoesOnlyNewTyping)
{
    prepare(3, 5);
    slider()->setValue(3);
    QPlainTextEdit* current = sheet("memMemo0");
    current->setFocus();
    current->moveCursor(QTextCursor::End);
    QTest::keyClicks(current, " edited");
    QTest::mouseClick(control<QToolButton>("btnNext"), Qt::LeftButton);
    // The step forward saved the edit. The document moved up to M1 keeps the text but no undo
    // history.
    EXPECT_EQ(readFile(memo(name(3))), "memo 3 edited");
    // The edited document went up one sheet, as it was.
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "memo 3 edited");
    EXPECT_FALSE(sheet("memMemoM1")->document()->isUndoAvailable());
    QTest::mouseClick(control<QToolButton>("btnPrev"), Qt::LeftButton);
    current = sheet("memMemo0");
    ASSERT_EQ(current->toPlainText(), "memo 3 edited");
    EXPECT_FALSE(current->document()->isUndoAvailable());
    current->setFocus();
    current->moveCursor(QTextCursor::End);
    QTest::keyClicks(current, "!");
    // The first undo removes only the "!", because typing after the move starts a new history.
    QTest::keyClick(current, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(current, Qt::Key_Z, Qt::ControlModifier);   // nothing older to undo
    EXPECT_EQ(current->toPlainText(), "memo 3 edited");
    QTest::mouseClick(control<QToolButton>("btnNext"), Qt::LeftButton);
    // Stepping forward again saves the same text, so the file reads as before.
    EXPECT_EQ(readFile(memo(name(3))), "memo 3 edited");
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "memo 3 edited");
    EXPECT_FALSE(sheet("memMemoM1")->document()->isUndoAvailable());
}

TEST_F(HandedPages, TheAnimatedStepShowsTheSameSheets)
{
    prepare(3, 6, true);
    slider()->setValue(3);
    QTest::mouseClick(control<QToolButton>("btnNext"), Qt::LeftButton);
    // Any frame shown proves that the animated path ran. The sheets it leaves must match a plain
    // step.
    EXPECT_GT(window->animationFramesShown(), 0);
    expectSheetsAt(4, 6);
}

// A handed document wraps at the width of the sheet it is on, as the sheet's
// width changes too.
TEST_F(HandedPages, AHandedTextWrapsAtItsNewSheetsWidth)
{
    writeSettings(1);
    // A long line that breaks anywhere, and room for more lines below.
    const QByteArray lines = QByteArray("abcdefghij").repeated(20) + QByteArray("\r\nline").repeated(6);
    // Each memo has one 200-letter line followed by six short lines and ends with its number.
    for (int i = 1; i <= 5; ++i)
        writeFile(memo(name(i)), lines + QByteArray::number(i));
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    const auto wrapsAsLoaded = [&](const char* sheetName) {
        QPlainTextEdit* m = sheet(sheetName);
        // The reference editor copies the sheet's font, frame, scroll-bar policy and size, then
        // loads the text fresh. Its wrapping is what a loaded document would show.
        QPlainTextEdit fresh;
        fresh.setFont(m->font());
        fresh.setFrameShape(m->frameShape());
        fresh.setVerticalScrollBarPolicy(m->verticalScrollBarPolicy());
        fresh.resize(m->size());
        fresh.setPlainText(m->toPlainText());
        fresh.show();
        QApplication::processEvents();
        // If the viewports differ in width, the line breaks cannot be compared, so this is
        // reported as a failure of the reference.
        if (fresh.viewport()->width() != m->viewport()->width())
            return testing::AssertionFailure() << "the reference is another width";
        for (QTextBlock a = m->document()->firstBlock(), b = fresh.document()->firstBlock();
             a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
            // blockBoundingRect forces each block to be laid out, so that lineCount and the line
            // starts are filled in.
            m->document()->documentLayout()->blockBoundingRect(a);
            fresh.document()->documentLayout()->blockBoundingRect(b);
            const auto lineStarts = [](const QTextBlock& block) {
                QList<int> starts;
                for (int i = 0; i < block.layout()->lineCount(); ++i)
                    starts << block.layout()->lineAt(i).textStart();
                return starts;
            };
            if (lineStarts(a) != lineStarts(b))
                return testing::AssertionFailure()
                       << sheetName << " block " << a.blockNumber() << " wraps as if "
                       << a.layout()->lineAt(0).width() << " wide, loaded "
                       << b.layout()->lineAt(0).width();
        }
        return testing::AssertionSuccess();
    };
    // The positions go forward and then back, so documents are handed in both directions and
    // checked on every visible sheet.
    for (int position : {3, 4, 5, 4, 3, 2}) {
        slider()->setValue(position);
        for (const char* name : sheetNames) {
            if (sheet(name)->isVisible()) {
                EXPECT_TRUE(wrapsAsLoaded(name)) << "at " << position;
            }
        }
    }
    // Typing lines until the scroll bar comes narrows the text of a handed document.
    QPlainTextEdit* current = sheet("memMemo0");
    ASSERT_FALSE(current->verticalScrollBar()->isVisible());
    current->setFocus();
    current->moveCursor(QTextCursor::End);
    // Returns are typed, at most 40, until the vertical scroll bar appears and narrows the
    // viewport.
    for (int i = 0; i < 40 && !current->verticalScrollBar()->isVisible(); ++i) {
        QTest::keyClick(current, Qt::Key_Return);
        QApplication::processEvents();
    }
    ASSERT_TRUE(current->verticalScrollBar()->isVisible());
    EXPECT_TRUE(wrapsAsLoaded("memMemo0"));
    // The narrower text keeps the cursor where the typing is.
    QTest::keyClicks(current, "end");
    EXPECT_TRUE(current->toPlainText().endsWith(QStringLiteral("\nend"))) << current->toPlainText().right(20).toStdString();
    // characterCount includes the final block separator, so the last typed character ends at
    // characterCount minus 1.
    EXPECT_EQ(current->textCursor().position(), current->document()->characterCount() - 1);
}

} // namespace
