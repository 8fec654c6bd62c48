/*
 * Tests messageFor, which turns each Prompt into its shown text, caption, buttons and icon,
 * filling in any arguments. Tests for lowerSheetVariant, which changes the caption, and
 * installQtJapanese, which makes Qt's own dialog texts appear in Japanese, share the file. A
 * parameter table checks the user-visible texts word for word. The Qt test builds its own
 * QCoreApplication, since translators need an application object.
 */
#include "app/messages.h"
#include "app/qt_translation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using app::installQtJapanese;
using app::lowerSheetVariant;
using app::messageFor;
using platform::Buttons;
using platform::Icon;
using platform::Prompt;
using platform::PromptText;

TEST(Messages, EveryPromptHasItsText)
{
    // The loop reaches every prompt only while StartFailed is the last value and the enum runs
    // without gaps from zero.
    for (int i = 0; i <= static_cast<int>(Prompt::StartFailed); ++i) {
        const PromptText t = messageFor(static_cast<Prompt>(i));
        EXPECT_FALSE(t.text.isEmpty()) << i;
    }
}

TEST(Messages, ArgumentsFillTheirPlacesOnce)
{
    // The second argument holds "%1%2" to show that arguments are inserted once and not read again
    // as placeholders.
    const PromptText t = messageFor(Prompt::SaveFailed, {QStringLiteral("ディスクの空きが足りません"),
                                                         QStringLiteral("/memo/%1%2.txt")});
    EXPECT_EQ(t.text, QStringLiteral("メモを保存できませんでした。（ディスクの空きが足りません）\r\n"
                                     "/memo/%1%2.txt\r\n内容はシートに残っています。"));
    EXPECT_EQ(t.caption, QStringLiteral("エラー"));
    EXPECT_EQ(t.buttons, Buttons::Ok);
    EXPECT_EQ(t.icon, Icon::Warning);
}

TEST(Messages, QuestionsAskWithTheirButtons)
{
    EXPECT_EQ(messageFor(Prompt::ConfirmTrash).buttons, Buttons::OkCancel);
    EXPECT_EQ(messageFor(Prompt::ConfirmDelete).buttons, Buttons::OkCancel);
    EXPECT_EQ(messageFor(Prompt::EditedFileOverwritten).buttons, Buttons::YesNo);
    EXPECT_TRUE(messageFor(Prompt::EditedFileOverwritten).caption.isEmpty());
    // Only lowerSheetVariant gives MaxFiles this caption; the plain message keeps its own.
    EXPECT_EQ(lowerSheetVariant(messageFor(Prompt::MaxFiles)).caption, QStringLiteral("Pirupo Memo"));
    EXPECT_EQ(messageFor(Prompt::MaxFiles).caption, QStringLiteral("zo Memo"));
}

TEST(Messages, NoPrinterIsAnErrorWithOneOkButtonAndNoIcon)
{
    const PromptText m = messageFor(Prompt::NoPrinter);
    EXPECT_EQ(m.text, QStringLiteral("プリンターが接続されていません。"));
    EXPECT_EQ(m.caption, QStringLiteral("エラー"));
    EXPECT_EQ(m.buttons, Buttons::Ok);
    EXPECT_EQ(m.icon, Icon::None);
}

// The texts users see word for word, with caption, buttons and icon.
struct TextCase {
    const char* name;
    Prompt id;
    const char* text;
    const char* caption;
    Buttons buttons;
    Icon icon;
};

class MessageTexts : public testing::TestWithParam<TextCase> {};

TEST_P(MessageTexts, AreWordForWord)
{
    const TextCase& c = GetParam();
    const PromptText m = messageFor(c.id);
    // Texts are UTF-8 literals, so they are converted before comparing with the QString result.
    EXPECT_EQ(m.text, QString::fromUtf8(c.text));
    EXPECT_EQ(m.caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(m.buttons, c.buttons);
    EXPECT_EQ(m.icon, c.icon);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageTexts,
    testing::Values(
        TextCase{"AppError", Prompt::AppError, "エラーが発生しました。", "エラー", Buttons::Ok,
                 Icon::None},
        TextCase{"MemoFolderMissing", Prompt::MemoFolderMissing,
                 "前回までのメモフォルダが存在しません。\r\nデフォルトのメモフォルダに戻します。",
                 "エラー", Buttons::Ok, Icon::None},
        TextCase{"CannotWrite", Prompt::CannotWrite, "書き込みができません", "エラー", Buttons::Ok,
                 Icon::None},
        TextCase{"FolderCapacity", Prompt::FolderCapacity,
                 "メモが最大数3000枚を超えました。これ以上扱えません。", "ぴるぽメモ Ⅲ",
                 Buttons::Ok, Icon::None},
        TextCase{"MaxFiles", Prompt::MaxFiles, "最大ファイル数に達しました。これ以上扱えません。",
                 "zo Memo", Buttons::Ok, Icon::None},
        TextCase{"DeleteBlank", Prompt::DeleteBlank, "このページは削除できません", "削除",
                 Buttons::Ok, Icon::None},
        TextCase{"ConfirmTrash", Prompt::ConfirmTrash, "ゴミ箱へ移動します", "削除",
                 Buttons::OkCancel, Icon::None},
        TextCase{"ConfirmDelete", Prompt::ConfirmDelete, "削除します", "削除", Buttons::OkCancel,
                 Icon::None},
        TextCase{"EditedFileDeleted", Prompt::EditedFileDeleted,
                 "編集中のメモファイルが削除されました。\r\n編集中のメモを保存しますか？", "",
                 Buttons::YesNo, Icon::Warning},
        TextCase{"EditedFileOverwritten", Prompt::EditedFileOverwritten,
                 "編集中のメモが上書きされました。\r\n編集結果を破棄しますか？", "",
                 Buttons::YesNo, Icon::Warning},
        TextCase{"ConfirmOverwriteCopy", Prompt::ConfirmOverwriteCopy,
                 "コピーされたファイルを編集中のメモで上書きします。\r\nよろしいですか？", "",
                 Buttons::YesNo, Icon::Warning}),
    [](const testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

TEST(Messages, NoDefaultPrinterWarnsWithOneOkButton)
{
    const PromptText m = messageFor(Prompt::NoDefaultPrinter);
    // Only the first sentence is fixed here; the rest of the text is not checked.
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("通常使うプリンターが設定されていません。")));
    EXPECT_EQ(m.caption, QStringLiteral("ぴるぽメモ Ⅲ"));
    EXPECT_EQ(m.buttons, Buttons::Ok);
    EXPECT_EQ(m.icon, Icon::Warning);
}

TEST(QtTexts, QtsOwnButtonsSpeakJapanese)
{
    // QCoreApplication keeps a reference to argc and a pointer to argv, so both must outlive app;
    // argv ends with a null pointer.
    int argc = 1;
    char name[] = "messages-test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(installQtJapanese(app));
    // Qt looks up its own Cancel button text in the QPlatformTheme context, so this shows the
    // loaded translation is in use.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

TEST(Messages, AFailedStartSaysWhyUnderAnErrorCaption)
{
    // The reason is added on its own line after CR LF.
    const PromptText m = messageFor(Prompt::StartFailed, {QStringLiteral("理由")});
    EXPECT_EQ(m.text, QStringLiteral("ぴるぽメモ Ⅲ を起動できません。\r\n理由"));
    EXPECT_EQ(m.caption, QStringLiteral("エラー"));
    EXPECT_EQ(m.buttons, Buttons::Ok);
}

TEST(Messages, MessagesThatNameNoFileTakeItOnALineOfItsOwn)
{
    // Without arguments the text has no trailing line break.
    EXPECT_EQ(messageFor(Prompt::AppError).text, QStringLiteral("エラーが発生しました。"));
    EXPECT_EQ(messageFor(Prompt::AppError, {QStringLiteral("/a/info.dat")}).text,
              QStringLiteral("エラーが発生しました。\r\n/a/info.dat"));
    // A "%1" inside a path argument stays as it is.
    EXPECT_EQ(messageFor(Prompt::CannotWrite, {QStringLiteral("/a/%1/")}).text,
              QStringLiteral("書き込みができません\r\n/a/%1/"));
    // A message with places for its arguments is filled as before.
    EXPECT_EQ(messageFor(Prompt::PrintUnavailable, {QStringLiteral("why")}).text,
              QStringLiteral("印刷機能を読み込めません。\r\nwhy"));
}
