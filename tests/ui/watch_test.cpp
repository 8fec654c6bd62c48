// The change watch in the real window: files changed from outside in a
// temporary memo folder, ticks driven through the window's own timer.
#include "support/window_fixture.h"
#include "platform/cp932.h"
#include "view/sheet_widgets.h"
#include "store/newest_record.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using app::InfoRecord;
using app::SettingsFileResult;
using app::saveSettingsFile;
using platform::Answer;
using platform::FileOpError;
using platform::Prompt;
using window::TfrmPirupoMemo;

namespace {

const char* const nameA = "200001010000000.TXT";
const char* const nameB = "200001010000010.TXT";
const char* const nameC = "200001010000020.TXT";

class Watch : public WindowFixture {
protected:
    void writeMemo(const char* name, const QByteArray& text) { writeFile(memo(name), text); }

    // Another program's write, with a last-write time of its own (the file
    // system's clock is coarser than this test).
    void overwrite(const char* name, const QByteArray& text)
    {
        writeFile(memo(name), text);
        setModified(memo(name), 1'700'000'000 + ++outsideWrites_);
    }
    static void setModified(const QString& path, std::int64_t seconds)
    {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(seconds);
        times[1].tv_nsec = 0;
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    // What vim, gedit or a synchronising tool does: a new file renamed over the memo.
    void replaceByRename(const char* name, const QByteArray& text)
    {
        const QString tmp = memo(name) + QStringLiteral("~");
        writeFile(tmp, text);
        setModified(tmp, 1'700'000'000 + ++outsideWrites_);
        ASSERT_EQ(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(memo(name)).constData()), 0);
    }

    void writeSettingsSorted(int sheetCount, int sortOrder)
    {
        QDir().mkpath(home.memoFolder());
        InfoRecord record = InfoRecord::defaults(home.memoFolder());
        record.setInt32At(InfoRecord::sheetCountOffset, sheetCount);
        record.setInt32At(InfoRecord::smoothScrollOffset, 0);
        record.setInt32At(InfoRecord::sortOrderOffset, sortOrder);
        record.setWindowRect({50, 50, 485 + 27, 447});
        ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    }

    QTimer* timer(const char* name) const { return control<QTimer>(name); }
    // One tick of the watch, as the timer delivers it.
    void tick() { ASSERT_TRUE(QMetaObject::invokeMethod(timer("timFileCheck"), "timeout")); }
    void idle() { ASSERT_TRUE(QMetaObject::invokeMethod(timer("timIdleSave"), "timeout")); }

    void goTo(int position) { control<QSlider>("barPosi")->setValue(position); }
    void type(const char* sheetName, const QString& text)
    {
        QPlainTextEdit* m = sheet(sheetName);
        m->setFocus();
        QApplication::processEvents();
        typeText(m, text);
    }

    // Two memos, one sheet, memo A current and typed on, the first tick behind.
    void startEditingA()
    {
        writeSettings(1);
        writeMemo(nameA, "alpha");
        writeMemo(nameB, "beta");
        ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
        goTo(1);
        tick();
        ASSERT_EQ(sheet("memMemo0")->toPlainText(), "alpha");
        type("memMemo0", "typed ");
        ASSERT_EQ(sheet("memMemo0")->toPlainText(), "typed alpha");
    }

    int outsideWrites_ = 0;
};

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& i)
{
    return i.param.name;
}

// ------------------------------------------------------------ outcomes

enum class Outside { Overwrite, Delete, AddOther, RemoveOther, ChangeOther };

struct OutcomeCase {
    const char* name;
    Outside event;
    std::vector<std::pair<Prompt, Answer>> answers;
    const char* fileA;   // nullptr: gone
    const char* sheetText;
    const char* page;
};

class Outcomes : public Watch, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, KeepExactlyWhatTheUserChose)
{
    const OutcomeCase& c = GetParam();
    startEditingA();
    switch (c.event) {
    case Outside::Overwrite: overwrite(nameA, "outside"); break;
    case Outside::Delete: ASSERT_TRUE(QFile::remove(memo(nameA))); break;
    case Outside::AddOther: writeMemo(nameC, "gamma"); break;
    case Outside::RemoveOther: ASSERT_TRUE(QFile::remove(memo(nameB))); break;
    case Outside::ChangeOther: overwrite(nameB, "beta changed"); break;
    }
    for (const auto& [p, a] : c.answers)
        prompter.expect(p, a);
    tick();
    prompter.verify();
    if (c.fileA) {
        EXPECT_EQ(readFile(memo(nameA)), c.fileA);
    } else {
        EXPECT_FALSE(QFileInfo::exists(memo(nameA)));
    }
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), QString::fromLatin1(c.sheetText));
    EXPECT_EQ(labelText("labPage"), QString::fromLatin1(c.page));
    EXPECT_TRUE(sheet("memMemo0")->hasFocus());
    EXPECT_TRUE(timer("timFileCheck")->isActive());
    if (c.event == Outside::ChangeOther) {
        EXPECT_EQ(readFile(memo(nameB)), "beta changed");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Outcomes,
    testing::Values(
        OutcomeCase{"overwritten_yes_drops_the_edits", Outside::Overwrite,
                    {{Prompt::EditedFileOverwritten, Answer::Yes}}, "outside", "outside", "1/3"},
        OutcomeCase{"overwritten_no_yes_writes_the_edits", Outside::Overwrite,
                    {{Prompt::EditedFileOverwritten, Answer::No},
                     {Prompt::ConfirmOverwriteCopy, Answer::Yes}},
                    "typed alpha", "typed alpha", "1/3"},
        OutcomeCase{"overwritten_no_no_asks_again", Outside::Overwrite,
                    {{Prompt::EditedFileOverwritten, Answer::No},
                     {Prompt::ConfirmOverwriteCopy, Answer::No},
                     {Prompt::EditedFileOverwritten, Answer::Yes}},
                    "outside", "outside", "1/3"},
        OutcomeCase{"deleted_yes_writes_it_again_in_its_place", Outside::Delete,
                    {{Prompt::EditedFileDeleted, Answer::Yes}}, "typed alpha", "typed alpha", "1/3"},
        OutcomeCase{"deleted_no_shows_the_memo_that_took_its_place", Outside::Delete,
                    {{Prompt::EditedFileDeleted, Answer::No}}, nullptr, "beta", "1/2"},
        OutcomeCase{"another_added", Outside::AddOther, {}, "typed alpha", "typed alpha", "1/4"},
        OutcomeCase{"another_removed", Outside::RemoveOther, {}, "typed alpha", "typed alpha", "1/2"},
        OutcomeCase{"another_changed", Outside::ChangeOther, {}, "typed alpha", "typed alpha", "1/3"}),
    caseName<OutcomeCase>);

// ------------------------------------------------------------ what a tick shows

TEST_F(Watch, AMemoChangedOutsideAppearsOnItsSheetWithoutAQuestion)
{
    writeSettings(3);
    writeMemo(nameA, "alpha");
    writeMemo(nameB, "beta");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    tick();
    overwrite(nameB, "beta from outside");
    tick();
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "beta from outside");
    EXPECT_EQ(labelText("labPage"), "3/3");
    EXPECT_EQ(window->position(), 3);
}

TEST_F(Watch, AFileAddedOutsideTakesItsSortedPlaceAndTheMemoStaysOnItsSheet)
{
    writeSettingsSorted(1, 2);   // by update date
    writeMemo(nameA, "alpha");
    setModified(memo(nameA), 1'600'000'000);
    writeMemo(nameB, "beta");
    setModified(memo(nameB), 1'600'000'100);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    goTo(2);
    tick();
    ASSERT_EQ(sheet("memMemo0")->toPlainText(), "beta");
    writeMemo(nameC, "older than both");
    setModified(memo(nameC), 1'500'000'000);
    tick();
    EXPECT_EQ(window->pageCount(), 4);
    EXPECT_EQ(window->position(), 3);
    EXPECT_EQ(control<QSlider>("barPosi")->value(), 3);
    EXPECT_EQ(control<QSlider>("barPosi")->maximum(), 4);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "beta");
    EXPECT_EQ(labelText("labPage"), "3/4");
}

TEST_F(Watch, AMemoDeletedOutsideGivesItsPlaceToTheNextOrTheBlankSheet)
{
    writeSettings(1);
    writeMemo(nameA, "alpha");
    writeMemo(nameB, "beta");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    goTo(2);
    tick();
    ASSERT_TRUE(QFile::remove(memo(nameB)));
    tick();
    EXPECT_EQ(labelText("labPage"), "2/2");   // the blank sheet
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "");
    goTo(1);
    ASSERT_TRUE(QFile::remove(memo(nameA)));
    tick();
    EXPECT_EQ(labelText("labPage"), "1/1");
}

// The newest memos are kept for the next start once the folder has been
// still for a moment and a tick found every file as listed.
TEST_F(Watch, AStillFolderKeepsItsNewestMemosForTheNextStart)
{
    writeSettings(1);
    writeMemo(nameA, "alpha");
    writeMemo(nameB, "beta");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    if (!filetimes::keepsExactFolderTimes(home.memoFolder()))
        GTEST_SKIP() << "the temporary folder's file system keeps no exact folder times";
    tick();
    type("memMemo0", "gamma");   // a new memo on the blank sheet
    ASSERT_EQ(window->pageCount(), 4);
    QStringList names = QDir(home.memoFolder()).entryList(QDir::Files);
    names.removeAll(QLatin1String(nameA));
    names.removeAll(QLatin1String(nameB));
    ASSERT_EQ(names.size(), 1);
    const QString record = home.dataFolder() + QStringLiteral("newest.dat");
    const QString indexFile = home.dataFolder() + QStringLiteral("created.idx");
    const auto kept = [&] {
        return store::readNewestRecord(record, home.memoFolder(), indexFile, 2);
    };
    tick();
    EXPECT_FALSE(kept().has_value());   // changed a moment ago

    setModified(home.memoFolder(), std::time(nullptr) - 60);
    tick();
    const auto newest = kept();
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->pageCount, 4);
    ASSERT_EQ(newest->entries.size(), 2u);
    EXPECT_EQ(newest->entries[0].path, memo(nameB));
    EXPECT_EQ(newest->entries[1].path, memo(names.first()));
}

TEST_F(Watch, TheFirstTickAfterStartUpRescansAndFocusesTheCurrentSheet)
{
    writeSettings(1);
    writeMemo(nameA, "alpha");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    EXPECT_TRUE(timer("timFileCheck")->isActive());
    EXPECT_EQ(timer("timFileCheck")->interval(), 1000);
    control<QSlider>("barPosi")->setFocus();
    ASSERT_FALSE(sheet("memMemo0")->hasFocus());
    tick();
    EXPECT_TRUE(sheet("memMemo0")->hasFocus());
    EXPECT_TRUE(timer("timFileCheck")->isActive());
    // Later ticks leave the focus where the user put it.
    control<QSlider>("barPosi")->setFocus();
    tick();
    EXPECT_TRUE(control<QSlider>("barPosi")->hasFocus());
}

// A name whose times cannot be read (here a link to nowhere) is no change at
// every tick: the focus stays where the user put it, and what is typed there
// stays there.
TEST_F(Watch, ANameWhoseTimesCannotBeReadLeavesTheFocusAlone)
{
    writeSettings(1);
    writeMemo(nameA, "alpha");
    writeMemo(nameC, "gamma");
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(memo("dangling.txt")).constData()), 0);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    goTo(3);   // gamma; the link, dated 0, is the first memo and not on a sheet
    tick();    // the first look after start-up rescans
    ASSERT_EQ(sheet("memMemo0")->toPlainText(), "gamma");
    QLineEdit* search = control<QLineEdit>("edtSearch");
    search->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(search->hasFocus());
    for (int i = 0; i < 3; ++i) {
        typeText(QApplication::focusWidget(), QStringLiteral("xq"));
        tick();
        ASSERT_TRUE(search->hasFocus()) << "tick " << i;
    }
    EXPECT_EQ(search->text(), QStringLiteral("xqxqxq"));
    EXPECT_EQ(readFile(memo(nameA)), QByteArray("alpha"));
    EXPECT_EQ(readFile(memo(nameC)), QByteArray("gamma"));
}

TEST_F(Watch, TheBlankSheetNeverAsksAndATextOnlyOnItIsKept)
{
    writeSettings(1);
    writeMemo(nameA, "alpha");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    tick();
    const QString moved = home.root() + "/moved";
    ASSERT_TRUE(QDir().rename(home.memoFolder(), moved));
    // The folder is gone: the blank sheet's text is kept aside and said once.
    prompter.expect(Prompt::SaveKeptElsewhere);
    type("memMemo0", "only here");
    prompter.verify();
    tick();
    tick();
    tick();
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "only here");
    ASSERT_TRUE(QDir().rename(moved, home.memoFolder()));
    idle();
    EXPECT_EQ(readFile(memo("202612120930074.TXT")), "only here");
    tick();
    EXPECT_EQ(window->pageCount(), 3);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "only here");
    EXPECT_TRUE(keptCopies().isEmpty());
}

TEST_F(Watch, TheSettingsPanelPutsTheWatchOffUntilItCloses)
{
    writeSettings(1);
    writeMemo(nameA, "alpha");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    tick();
    QTest::mouseClick(control<QPushButton>("cmdSet"), Qt::LeftButton);
    ASSERT_TRUE(window->settingsPanelOpen());
    EXPECT_FALSE(timer("timFileCheck")->isActive());
    writeMemo(nameB, "beta");
    tick();   // a tick that was already on its way
    EXPECT_EQ(window->pageCount(), 2);
    EXPECT_FALSE(timer("timFileCheck")->isActive());
    QTest::mouseClick(window->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_FALSE(window->settingsPanelOpen());
    EXPECT_TRUE(timer("timFileCheck")->isActive());
    tick();
    EXPECT_EQ(window->pageCount(), 3);
}

TEST_F(Watch, DeletingRunsTheWatchAndStartsItAgain)
{
    writeSettings(1);
    writeMemo(nameA, "alpha");
    writeMemo(nameB, "beta");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    goTo(1);
    tick();
    writeMemo(nameC, "gamma");   // not seen by a tick yet
    prompter.expect(Prompt::ConfirmTrash, Answer::Ok);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(memo(nameA)));
    EXPECT_EQ(window->pageCount(), 3);   // B and C
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "beta");
    EXPECT_TRUE(timer("timFileCheck")->isActive());
    prompter.expect(Prompt::DeleteBlank);
    goTo(3);
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    EXPECT_TRUE(timer("timFileCheck")->isActive());
}

// ------------------------------------------------------------ saves never overwrite unseen changes

enum class SavePoint { CtrlS, PageChange, Close, Idle };

std::string savePointName(const testing::TestParamInfo<SavePoint>& i)
{
    const char* names[] = {"ctrl_s", "page_change", "close", "idle"};
    return names[static_cast<int>(i.param)];
}

class SaveAfterOutsideChange : public Watch, public testing::WithParamInterface<SavePoint> {};

TEST_P(SaveAfterOutsideChange, AsksInsteadOfWriting)
{
    startEditingA();
    overwrite(nameA, "outside");   // within the second since the last tick
    prompter.expect(Prompt::EditedFileOverwritten, Answer::No)
        .expect(Prompt::ConfirmOverwriteCopy, Answer::No)
        .expect(Prompt::EditedFileOverwritten, Answer::Yes);
    prompter.whileAsking([this](Prompt) { EXPECT_EQ(readFile(memo(nameA)), "outside"); });
    switch (GetParam()) {
    case SavePoint::CtrlS: QTest::keyClick(sheet("memMemo0"), Qt::Key_S, Qt::ControlModifier); break;
    case SavePoint::PageChange: goTo(2); break;
    case SavePoint::Close: window->close(); break;
    case SavePoint::Idle: idle(); break;
    }
    prompter.verify();
    EXPECT_EQ(readFile(memo(nameA)), "outside");
    if (GetParam() == SavePoint::PageChange) {
        // The page change the question interrupted happens after the answer.
        EXPECT_EQ(window->position(), 2);
        EXPECT_EQ(sheet("memMemo0")->toPlainText(), "beta");
    } else if (GetParam() != SavePoint::Close) {
        EXPECT_EQ(sheet("memMemo0")->toPlainText(), "outside");
    }
    EXPECT_EQ(readFile(memo(nameB)), "beta");
}

INSTANTIATE_TEST_SUITE_P(Table, SaveAfterOutsideChange,
                         testing::Values(SavePoint::CtrlS, SavePoint::PageChange, SavePoint::Close,
                                         SavePoint::Idle),
                         savePointName);

TEST_F(Watch, AnOpenQuestionHoldsOffTicksAndSavesOfTheFileBehindIt)
{
    startEditingA();
    overwrite(nameA, "outside");
    prompter.expect(Prompt::EditedFileOverwritten, Answer::No)
        .expect(Prompt::ConfirmOverwriteCopy, Answer::Yes);
    int ticksInside = 0;
    prompter.whileAsking([&](Prompt) {
        // What a real dialog's loop could deliver meanwhile.
        EXPECT_FALSE(timer("timFileCheck")->isActive());
        tick();
        idle();
        EXPECT_FALSE(timer("timFileCheck")->isActive());
        ++ticksInside;
        EXPECT_EQ(readFile(memo(nameA)), "outside");
    });
    tick();
    prompter.verify();
    EXPECT_EQ(ticksInside, 2);
    EXPECT_EQ(readFile(memo(nameA)), "typed alpha");
    EXPECT_TRUE(timer("timFileCheck")->isActive());
}

// A question of the window's own (here the delete's) holds off the idle save
// and the save on leaving the window: the step that asked saves as it needs.
TEST_F(Watch, AQuestionOutsideAWatchRunHoldsOffTheIdleSaveAndTheSaveOnLeaving)
{
    startEditingA();
    prompter.expect(Prompt::ConfirmTrash, Answer::Cancel);
    prompter.whileAsking([&](Prompt) {
        idle();
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(sheet("memMemo0"), &away);
        EXPECT_EQ(readFile(memo(nameA)), "alpha");
    });
    QTest::mouseClick(control<QToolButton>("btnDelete"), Qt::LeftButton);
    prompter.verify();
    EXPECT_EQ(readFile(memo(nameA)), "alpha");
    EXPECT_TRUE(timer("timIdleSave")->isActive()) << "the idle save waits for the way to clear";
    idle();
    EXPECT_EQ(readFile(memo(nameA)), "typed alpha");
}

// A run that could not save before its rescan waits for the user's own next
// save; its ticks do not say so again every second.
TEST_F(Watch, ARunThatCouldNotSaveStaysQuietOnLaterTicks)
{
    startEditingA();
    overwrite(nameA, "outside");
    fileOps.refusePath(memo(nameA), FileOpError::NoSpace);
    fileOps.refuseToo(home.dataFolder() + "rescued/");
    // The user keeps the sheet's text, which then cannot be written.
    prompter.expect(Prompt::EditedFileOverwritten, Answer::No)
        .expect(Prompt::ConfirmOverwriteCopy, Answer::Yes)
        .expect(Prompt::SaveFailed);
    // Were a tick to ask again, the question would come back until answered
    // Yes: answer that once, so the test ends and counts it.
    prompter.whileAsking([&](Prompt) {
        if (prompter.asked().size() == 4)
            prompter.expect(Prompt::EditedFileOverwritten, Answer::Yes);
    });
    tick();
    tick();
    tick();
    EXPECT_EQ(prompter.asked().size(), 3);
    prompter.verify();
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "typed alpha");
}

// The memo folder goes while a memo is edited: the user is asked once, and
// the answer stands for the ticks, Ctrl+S and the idle save that follow.
TEST_F(Watch, AFileGoneBehindItsEditsIsAskedAboutOncePerDisappearance)
{
    startEditingA();
    ASSERT_TRUE(QDir(home.memoFolder()).removeRecursively());
    prompter.expect(Prompt::EditedFileDeleted, Answer::Yes).expect(Prompt::SaveKeptElsewhere);
    tick();
    tick();
    QTest::keyClick(sheet("memMemo0"), Qt::Key_S, Qt::ControlModifier);
    idle();
    tick();
    prompter.verify();
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "typed alpha");

    // The folder back: the answer given still stands, and the memo is written.
    ASSERT_TRUE(QDir().mkpath(home.memoFolder()));
    QTest::keyClick(sheet("memMemo0"), Qt::Key_S, Qt::ControlModifier);
    prompter.verify();
    EXPECT_EQ(readFile(memo(nameA)), "typed alpha");
    // Gone again: a new disappearance is asked about anew.
    ASSERT_TRUE(QFile::remove(memo(nameA)));
    typeText(sheet("memMemo0"), "!");
    prompter.expect(Prompt::EditedFileDeleted, Answer::Yes);
    QTest::keyClick(sheet("memMemo0"), Qt::Key_S, Qt::ControlModifier);
    prompter.verify();
    EXPECT_TRUE(readFile(memo(nameA)).contains("!"));
}

TEST_F(Watch, AtTheSessionsEndAnUnseenChangeKeepsBothTexts)
{
    startEditingA();
    overwrite(nameA, "outside");
    window->saveForShutdown();   // nobody is there to answer
    EXPECT_EQ(readFile(memo(nameA)), "outside");
    EXPECT_EQ(readFile(memo("202612120930074.TXT")), "typed alpha");
}

TEST_F(Watch, TheProgramsOwnSavesAreNotOutsideChanges)
{
    startEditingA();
    QPlainTextEdit* m = sheet("memMemo0");
    QTest::keyClick(m, Qt::Key_S, Qt::ControlModifier);
    const int cursor = m->textCursor().position();
    ASSERT_GT(cursor, 0);
    tick();   // a reload would put the cursor back to the start
    EXPECT_EQ(m->textCursor().position(), cursor);
    typeText(m, "more ");
    idle();
    EXPECT_EQ(readFile(memo(nameA)), "typed more alpha");
    tick();
    EXPECT_EQ(m->textCursor().position(), cursor + 5);
    // A new memo started on the blank sheet is the program's own too.
    goTo(3);
    type("memMemo0", "new");
    idle();
    const int pages = window->pageCount();
    tick();
    EXPECT_EQ(window->pageCount(), pages);
    EXPECT_EQ(m->textCursor().position(), 3);
}

TEST_F(Watch, AReloadKeepsTheCursorOnAMemoWhoseTextIsTheSame)
{
    startEditingA();
    const int cursor = sheet("memMemo0")->textCursor().position();
    ASSERT_EQ(cursor, 6);
    writeMemo(nameC, "gamma");   // while the user types on A
    tick();
    EXPECT_EQ(readFile(memo(nameA)), "typed alpha");
    EXPECT_EQ(sheet("memMemo0")->textCursor().position(), cursor);
    // A text that came from outside starts at its beginning.
    overwrite(nameA, "outside text");
    tick();
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "outside text");
    EXPECT_EQ(sheet("memMemo0")->textCursor().position(), 0);
}

// ------------------------------------------------------------ idle save

TEST_F(Watch, AnEditedSheetIsSavedAMomentAfterTheTypingStops)
{
    startEditingA();
    QTimer* idleTimer = timer("timIdleSave");
    EXPECT_TRUE(idleTimer->isActive());
    EXPECT_TRUE(idleTimer->isSingleShot());
    EXPECT_EQ(idleTimer->interval(), 2000);
    EXPECT_EQ(readFile(memo(nameA)), "alpha");
    idle();
    EXPECT_EQ(readFile(memo(nameA)), "typed alpha");
    EXPECT_TRUE(sheet("memMemo0")->hasFocus());
    EXPECT_EQ(sheet("memMemo0")->textCursor().position(), 6);
}

// ------------------------------------------------------------ replaced by rename

TEST_F(Watch, AMemoReplacedByRenameKeepsItsPlaceAndCreationDate)
{
    writeSettings(1);
    for (const char* n : {"a.txt", "b.txt", "c.txt"})
        writeMemo(n, n);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    goTo(1);
    tick();
    ASSERT_EQ(sheet("memMemo0")->toPlainText(), "a.txt");
    const QString created = labelText("labDate0").section(QStringLiteral("    Update:"), 0, 0);

    replaceByRename("a.txt", "a, saved by an editor");
    tick();
    EXPECT_EQ(window->position(), 1);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "a, saved by an editor");
    EXPECT_TRUE(labelText("labDate0").startsWith(created + QStringLiteral("    Update:")))
        << labelText("labDate0").toStdString();

    // And after a restart, from the index in the data folder.
    window.reset();
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    goTo(1);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "a, saved by an editor");
    goTo(3);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "c.txt");
}

TEST_F(Watch, EditingAMemoThatAnEditorReplacesAsksAndKeepsItsPlace)
{
    writeSettings(1);
    for (const char* n : {"a.txt", "b.txt"})
        writeMemo(n, n);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    goTo(1);
    tick();
    type("memMemo0", "mine ");
    replaceByRename("a.txt", "theirs");
    prompter.expect(Prompt::EditedFileOverwritten, Answer::No)
        .expect(Prompt::ConfirmOverwriteCopy, Answer::Yes);
    tick();
    EXPECT_EQ(readFile(memo("a.txt")), "mine a.txt");
    EXPECT_EQ(window->position(), 1);
    EXPECT_EQ(sheet("memMemo0")->toPlainText(), "mine a.txt");
}

} // namespace
