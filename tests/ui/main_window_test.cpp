// Start-up, settings file and close of the real main window, offscreen.
#include "support/window_fixture.h"

#include "window/pictures.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSlider>

using app::InfoRecord;
using app::SettingsFileResult;
using app::WindowRect;
using app::saveSettingsFile;
using platform::FileOpError;
using platform::Prompt;
using window::TfrmPirupoMemo;

namespace {

using MainWindow = WindowFixture;

// The window's pictures, made from the program's own pixels when drawn, look
// at every size and in every mode as the PNG files given to a plain icon do.
TEST(Pictures, DrawAsAPlainIconOfTheSameFiles)
{
    // The test builds no fixture, so testApplication() is called first: QIcon, QPixmap and QImage
    // all need an application object.
    testApplication();
    struct Case {
        const char* name;
        std::vector<int> sizes;
        // lazy is built by window::picture with the same sizes the plain icon loads from PNG
        // files, so the two icons' availableSizes lists can be compared directly.
        QIcon lazy;
    };
    for (const Case& c : {Case{"pirupomemo", {16, 32, 48, 64}, window::picture("pirupomemo", {16, 32, 48, 64})},
                          Case{"delete", {16, 32}, window::picture("delete", {16, 32})}}) {
        const char* name = c.name;
        QIcon plain;
        // Each file is named name-size.png under the resources folder, for example delete-16.png
        // and delete-32.png for the second case.
        for (const int size : c.sizes)
            plain.addPixmap(QPixmap(QStringLiteral(PIRUPO_SOURCE_DIR "/resources/png/%1-%2.png")
                                        .arg(QLatin1String(name))
                                        .arg(size)));
        const QIcon& lazy = c.lazy;
        // If the PNG files could not be loaded, every comparison below would be made against an
        // empty icon. This check stops the case early instead.
        ASSERT_FALSE(plain.pixmap(QSize(16, 16)).isNull()) << name;
        EXPECT_EQ(lazy.availableSizes(), plain.availableSizes()) << name;
        // The sides include exact sizes and sizes below, between and above them (8, 20, 24, 40,
        // 96). This checks the nearest-size choice and the scaling as well as the exact matches.
        for (const int side : {8, 16, 20, 24, 32, 40, 48, 64, 96}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                const QSize size(side, side);
                EXPECT_EQ(lazy.actualSize(size, mode), plain.actualSize(size, mode)) << name << " " << side;
                // Both images are converted to ARGB32 so that QImage equality compares pixels and
                // not the format each pixmap happened to hold.
                const QImage got = lazy.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
                const QImage want = plain.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
                EXPECT_EQ(got, want) << name << " " << side << " mode " << mode;
                // The paint target is 5 pixels larger than side in each direction and starts fully
                // transparent. The placement paint() chooses inside a rectangle that matches no
                // supplied size is therefore compared as well.
                const auto painted = [&](const QIcon& icon) {
                    QImage image(side + 5, side + 5, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::transparent);
                    QPainter painter(&image);
                    icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
                    return image;
                };
                EXPECT_EQ(painted(lazy), painted(plain)) << name << " " << side << " mode " << mode;
            }
        }
    }
}

TEST_F(MainWindow, NewUserGetsDefaultSettingsSampleMemosAndTheBlankSheet)
{
    // Two sample memos sit in the memo folder beside the program, and the start is expected to
    // bring them into the user's memo folder.
    writeFile(exeFolder + "memo/200001010900000.TXT", "sample one");
    writeFile(exeFolder + "memo/200001010900010.TXT", "sample two");
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);

    EXPECT_EQ(window->windowTitle(), QStringLiteral("ぴるぽメモ Ⅲ (Ver3.22)"));
    EXPECT_TRUE(window->isVisible());
    const QByteArray info = readFile(home.settingsFile());
    // The start writes a settings file of exactly 936 bytes. Bytes 20 to 24 hold "3.22" and a NUL,
    // and from byte 48 the memo folder path follows in UTF-8.
    ASSERT_EQ(info.size(), 936);
    EXPECT_EQ(info.mid(20, 5), QByteArray("3.22\0", 5));
    EXPECT_EQ(info.mid(48, home.memoFolder().size()), home.memoFolder().toUtf8());

    // Two samples plus the blank sheet make three pages. The window opens on page 3, the blank
    // one, so the slider maximum and value are both 3 and the label reads 3/3.
    EXPECT_EQ(window->pageCount(), 3);
    EXPECT_EQ(window->position(), 3);
    EXPECT_EQ(control<QSlider>("barPosi")->maximum(), 3);
    EXPECT_EQ(control<QSlider>("barPosi")->value(), 3);
    EXPECT_EQ(labelText("labPage"), "3/3");
    EXPECT_EQ(control<QLabel>("labPage")->font().pixelSize(), 12);
    EXPECT_TRUE(sheet("memMemo0")->toPlainText().isEmpty());
    // The sheet above the current one shows the sample whose name sorts later.
    EXPECT_EQ(sheet("memMemoM1")->toPlainText(), "sample two");
}

TEST_F(MainWindow, SampleMemosAreWrittenThroughTheFileLayer)
{
    writeFile(exeFolder + "memo/200001010900000.TXT", "sample one");
    // Every file operation under the memo folder fails, so the samples can reach disk only by
    // going through fileOps. The folder stays empty and only the blank page is left, yet the start
    // still reports Running.
    fileOps.refusePath(home.memoFolder(), FileOpError::NoSpace);   // a full disk
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    // An empty path with None lifts the refusal before the folder is listed.
    fileOps.refusePath({}, FileOpError::None);
    EXPECT_TRUE(QDir(home.memoFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(window->pageCount(), 1);
}

TEST_F(MainWindow, MissingMemoFolderFallsBackToTheDefaultWithAMessage)
{
    QDir().mkpath(home.memoFolder());
    InfoRecord record = InfoRecord::defaults(home.memoFolder());
    // The saved record points at a folder that does not exist. The start falls back to the default
    // memo folder and raises MemoFolderMissing.
    ASSERT_TRUE(record.setMemoFolder(home.root() + "/gone/"));
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    prompter.expect(Prompt::MemoFolderMissing);

    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    EXPECT_EQ(window->settings().memoFolder, home.memoFolder());
    // The message text contains a CRLF break: the folder it is about is named on the second line.
    EXPECT_TRUE(prompter.asked().first().second.text.contains("\r\n"));
}

// Messages whose words name no file say the one they are about on a second line.
TEST_F(MainWindow, StartMessagesNameTheFileTheyAreAbout)
{
    // The saved memo folder's path has become a file.
    QDir().mkpath(home.memoFolder());
    // A plain file sits where the saved folder path points, and the start treats it as a missing
    // folder.
    writeFile(home.root() + "/was-a-folder", "x");
    InfoRecord record = InfoRecord::defaults(home.memoFolder());
    ASSERT_TRUE(record.setMemoFolder(home.root() + "/was-a-folder/"));
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    prompter.expect(Prompt::MemoFolderMissing);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    prompter.verify();
    EXPECT_TRUE(prompter.asked().last().second.text.endsWith(
        "\r\n" + QDir::toNativeSeparators(home.root() + "/was-a-folder/")));
    // The window is destroyed so that the next start() builds a new one for the second case.
    window.reset();

    // info.dat cannot be read.
    QFile::remove(home.settingsFile());
    // A directory in the place of info.dat cannot be read as a file. The start fails with
    // AppError, and the path follows the message in native separators.
    QDir().mkpath(home.settingsFile());
    prompter.expect(Prompt::AppError);
    EXPECT_EQ(start(), TfrmPirupoMemo::StartOutcome::Failed);
    prompter.verify();
    EXPECT_EQ(prompter.asked().last().second.text,
              QStringLiteral("エラーが発生しました。\r\n") +
                  QDir::toNativeSeparators(home.settingsFile()));
}

TEST_F(MainWindow, ADefaultFolderCp932CannotSpellStaysTheDefaultAcrossStarts)
{
    // The XDG user-dirs file puts the documents folder at a name containing é. The default memo
    // folder below it is kept with no folder message, on the first start and again on the second,
    // which reads what the first one saved.
    writeFile(home.configHome() + "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documénts\"\n");
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);   // no folder message
        EXPECT_EQ(window->settings().memoFolder, home.root() + "/Documénts/pirupomemo/");
        window->close();
        window.reset();
    }
}

TEST_F(MainWindow, MemoFolderThatCannotBeCreatedEndsTheProgram)
{
    // A plain file where the default memo folder should be.
    writeFile(home.documents() + "pirupomemo", "in the way");
    // mkpath cannot make the folder through the plain file, so the start fails with CannotWrite.
    // The message's second line shows the folder path with its trailing slash.
    prompter.expect(Prompt::CannotWrite);
    EXPECT_EQ(start(), TfrmPirupoMemo::StartOutcome::Failed);
    // The folder it could not make, on the line below.
    EXPECT_EQ(prompter.asked().first().second.text,
              QStringLiteral("書き込みができません\r\n") +
                  QDir::toNativeSeparators(home.documents() + "pirupomemo/"));
}

TEST_F(MainWindow, UnwritableSettingsFolderEndsWithTheErrorMessage)
{
    // A folder where info.dat should be: it can be neither created nor read.
    QDir().mkpath(home.settingsFile());
    prompter.expect(Prompt::AppError);
    EXPECT_EQ(start(), TfrmPirupoMemo::StartOutcome::Failed);
    // The caption is checked apart from the text because an AppError carries its own caption.
    EXPECT_EQ(prompter.asked().first().second.caption, QStringLiteral("エラー"));
}

TEST_F(MainWindow, LogOnLaunchWithAutoStartOffEndsAtOnce)
{
    InfoRecord record = InfoRecord::defaults(home.memoFolder());
    // The auto-start byte is zeroed, so start(false) returns Terminate before the window is ever
    // shown.
    record.setByteAt(InfoRecord::autoStartOffset, 0);
    QDir().mkpath(home.memoFolder());
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    EXPECT_EQ(start(false), TfrmPirupoMemo::StartOutcome::Terminate);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindow, CloseSavesTheWindowRectangleAndEndsWhenNoTrayExists)
{
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    window->move(100, 60);
    window->resize(500, 600);
    // processEvents lets the move and resize take effect before close() reads the geometry to save
    // it.
    QApplication::processEvents();
    EXPECT_TRUE(window->close());   // tray residency is on, but there is no tray to hide in

    InfoRecord saved;
    saved.overlay(readFile(home.settingsFile()));
    const WindowRect r = saved.windowRect();
    EXPECT_EQ(r.left, window->pos().x());
    EXPECT_EQ(r.top, window->pos().y());
    // The record holds 508 by 627, that is 8 wider and 27 taller than the 500 by 600 given to
    // resize. The next start still gives back exactly 500 by 600.
    EXPECT_EQ(r.width, 508);
    EXPECT_EQ(r.height, 627);

    // The next start puts the window back where it was.
    window.reset();
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    EXPECT_EQ(window->size(), QSize(500, 600));
}

TEST_F(MainWindow, UnusedBytesOfTheSettingsFileSurviveStartAndClose)
{
    QDir().mkpath(home.memoFolder());
    InfoRecord record = InfoRecord::defaults(home.memoFolder());
    // Bytes 436 to 935 get i*7 cut to a byte (byte 436 gets 3052 mod 256 = 236), and bytes 308 to
    // 407 get 0xA5. Any rewrite of those ranges would change them.
    for (int i = 436; i < 936; ++i)
        record.setByteAt(i, static_cast<std::uint8_t>(i * 7));
    for (int i = 308; i < 408; ++i)
        record.setByteAt(i, 0xA5);
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    const QByteArray before = readFile(home.settingsFile());

    // Two rounds of start and close read and rewrite the file twice, and the marked ranges must
    // come through both unchanged.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
        window->close();
        window.reset();
    }
    const QByteArray after = readFile(home.settingsFile());
    ASSERT_EQ(after.size(), 936);
    EXPECT_EQ(after.mid(436), before.mid(436));
    EXPECT_EQ(after.mid(308, 100), before.mid(308, 100));
}

TEST_F(MainWindow, OldVersionSettingsAreUpgradedAtStart)
{
    QDir().mkpath(home.memoFolder());
    InfoRecord record = InfoRecord::defaults(home.memoFolder());
    // The version field is set to "3.1", so this is an older file. After the start the version
    // reads 3.22, bytes 432 to 435 read 0,0,1,1, and deleteToRecycleBin is on although the trash
    // byte was 0.
    record.setFieldText(InfoRecord::versionOffset, InfoRecord::versionSize, "3.1");
    record.setByteAt(InfoRecord::imeOffset, 1);
    record.setByteAt(InfoRecord::trashOffset, 0);
    ASSERT_EQ(saveSettingsFile(home.settingsFile(), record), SettingsFileResult::Ok);
    ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    const QByteArray info = readFile(home.settingsFile());
    EXPECT_EQ(info.mid(20, 5), QByteArray("3.22\0", 5));
    EXPECT_EQ(info.mid(432, 4), QByteArray("\0\0\1\1", 4));
    EXPECT_TRUE(window->settings().deleteToRecycleBin);
}

} // namespace
