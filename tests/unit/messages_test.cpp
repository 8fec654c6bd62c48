#include "app/messages.h"
#include "app/qt_translation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(Messages, EveryPromptHasItsText)
{
    for (int i = 0; i <= static_cast<int>(Prompt::StartFailed); ++i) {
        const PromptText t = messageFor(static_cast<Prompt>(i));
        EXPECT_FALSE(t.text.isEmpty()) << i;
    }
}

TEST(Messages, ArgumentsFillTheirPlacesOnce)
{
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

TEST(QtTexts, QtsOwnButtonsSpeakJapanese)
{
    int argc = 1;
    char name[] = "messages-test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(installQtJapanese(app));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
}

TEST(Messages, AFailedStartSaysWhyUnderAnErrorCaption)
{
    const PromptText m = messageFor(Prompt::StartFailed, {QStringLiteral("理由")});
    EXPECT_EQ(m.text, QStringLiteral("ぴるぽメモ Ⅲ を起動できません。\r\n理由"));
    EXPECT_EQ(m.caption, QStringLiteral("エラー"));
    EXPECT_EQ(m.buttons, Buttons::Ok);
}
