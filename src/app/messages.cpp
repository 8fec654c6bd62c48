/*
 * Holds the table of every prompt's text, caption, buttons and icon, and builds a PromptText from
 * it by id. messageFor fills the %n placeholders from its arguments and, for three reports, adds
 * the arguments on lines of their own. lowerSheetVariant keeps a built message but gives it
 * another caption.
 */
#include "app/messages.h"

using platform::Buttons;
using platform::Icon;
using platform::Prompt;
using platform::PromptText;

namespace app {

namespace {

// One row of the table. Text and caption are UTF-8 literals, converted with QString::fromUtf8 when
// a message is built.
struct Message {
    Prompt id;
    const char* text;
    const char* caption;
    Buttons buttons;
    Icon icon;
};

const char* const error = "エラー";
const char* const erase = "削除";

// Searched linearly by id, and the first matching row is used.
const Message messages[] = {
    {Prompt::AppError, "エラーが発生しました。", error, Buttons::Ok, Icon::None},
    {Prompt::MemoFolderMissing,
     "前回までのメモフォルダが存在しません。\r\nデフォルトのメモフォルダに戻します。", error,
     Buttons::Ok, Icon::None},
    {Prompt::CannotWrite, "書き込みができません", error, Buttons::Ok, Icon::None},
    {Prompt::MemoFolderTooLong, "メモフォルダのパスが長すぎます。\r\n%1", error, Buttons::Ok,
     Icon::Critical},
    {Prompt::FolderRefused, "このフォルダはメモ格納フォルダに指定できません。\r\n%1", error,
     Buttons::Ok, Icon::Warning},
    {Prompt::FolderCapacity, "メモが最大数3000枚を超えました。これ以上扱えません。",
     "ぴるぽメモ Ⅲ", Buttons::Ok, Icon::None},
    {Prompt::MaxFiles, "最大ファイル数に達しました。これ以上扱えません。", "zo Memo", Buttons::Ok,
     Icon::None},
    {Prompt::DeleteBlank, "このページは削除できません", erase, Buttons::Ok, Icon::None},
    {Prompt::ConfirmTrash, "ゴミ箱へ移動します", erase, Buttons::OkCancel, Icon::None},
    {Prompt::ConfirmDelete, "削除します", erase, Buttons::OkCancel, Icon::None},
    {Prompt::SaveFailed, "メモを保存できませんでした。（%1）\r\n%2\r\n内容はシートに残っています。",
     error, Buttons::Ok, Icon::Warning},
    {Prompt::SaveKeptElsewhere,
     "メモを保存できませんでした。（%1）\r\n%2\r\n内容は次の場所に保管しました。"
     "次回の起動時に新しいメモとして戻ります。\r\n%3",
     error, Buttons::Ok, Icon::Warning},
    {Prompt::LoadFailed, "メモファイルを読み込めませんでした。\r\n%1", error, Buttons::Ok,
     Icon::Warning},
    {Prompt::MemoBytesAtRisk,
     "このメモには、保存すると元どおりに書き戻せない内容（シフトJISとして読めないバイト、"
     "NUL 文字など）が含まれています。\r\n%1\r\nファイルを守るため、編集できない状態で表示します。",
     "ぴるぽメモ Ⅲ", Buttons::Ok, Icon::Information},
    {Prompt::ConvertMemo,
     "このメモを編集すると、保存の際に読めないバイトは「?」に置き換わり、NUL 文字から後ろは"
     "失われます。\r\n%1\r\n変換して編集しますか？",
     "ぴるぽメモ Ⅲ", Buttons::YesNo, Icon::Warning},
    {Prompt::MemoTooLarge,
     "このメモは大きすぎるため（%1 MB）、先頭の部分だけを表示しています。編集はできません。\r\n%2",
     "ぴるぽメモ Ⅲ", Buttons::Ok, Icon::Information},
    {Prompt::DeleteFailed, "メモを削除できませんでした。\r\n%1", erase, Buttons::Ok, Icon::Warning},
    {Prompt::EditedFileDeleted,
     "編集中のメモファイルが削除されました。\r\n編集中のメモを保存しますか？", "", Buttons::YesNo,
     Icon::Warning},
    {Prompt::EditedFileOverwritten, "編集中のメモが上書きされました。\r\n編集結果を破棄しますか？",
     "", Buttons::YesNo, Icon::Warning},
    {Prompt::ConfirmOverwriteCopy,
     "コピーされたファイルを編集中のメモで上書きします。\r\nよろしいですか？", "", Buttons::YesNo,
     Icon::Warning},
    {Prompt::NoPrinter, "プリンターが接続されていません。", error, Buttons::Ok, Icon::None},
    {Prompt::NoDefaultPrinter,
     "通常使うプリンターが設定されていません。\r\n印刷するプリンターを選んでください。",
     "ぴるぽメモ Ⅲ", Buttons::Ok, Icon::Warning},
    {Prompt::PrintUnavailable, "印刷機能を読み込めません。\r\n%1", error, Buttons::Ok, Icon::Warning},
    {Prompt::KeptTextsBack,
     "前回保存できなかったメモを、新しいメモとして戻しました。\r\n%1", "ぴるぽメモ Ⅲ", Buttons::Ok,
     Icon::Information},
    {Prompt::StartFailed, "ぴるぽメモ Ⅲ を起動できません。\r\n%1", error, Buttons::Ok,
     Icon::Critical},
};

// One pass, so a path holding "%2" stays as it is.
QString fill(const QString& pattern, const QStringList& args)
{
    // Reads only one digit after '%', so "%12" becomes the first argument followed by "2". A '%'
    // followed by a digit outside 1 to args.size() is copied as written, and so is one before a
    // non-digit or at the end. For example, "%0" or "%3" with two arguments stays as typed.
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            const int n = pattern.at(i + 1).digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args.at(n - 1);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The texts of these three prompts hold no placeholder, so without this step their arguments would
// not appear at all.
bool namesItsFileBelow(Prompt id)
{
    return id == Prompt::AppError || id == Prompt::CannotWrite || id == Prompt::MemoFolderMissing;
}

} // namespace

PromptText messageFor(Prompt id, const QStringList& args)
{
    for (const Message& m : messages) {
        if (m.id != id)
            continue;
        // The text is converted from UTF-8 before filling, so the placeholder scan works on
        // characters, not bytes.
        QString text = fill(QString::fromUtf8(m.text), args);
        // Messages whose words name no file take the one they are about on a line of its own.
        if (namesItsFileBelow(id) && !args.isEmpty())
            text += QStringLiteral("\r\n") + args.join(QStringLiteral("\r\n"));
        return {text, QString::fromUtf8(m.caption), m.buttons, m.icon};
    }
    // An id with no row yields a default-constructed PromptText.
    return {};
}

// The message is taken by value, so only the caption of the copy changes; text, buttons and icon
// stay.
PromptText lowerSheetVariant(PromptText text)
{
    text.caption = QStringLiteral("Pirupo Memo");
    return text;
}

} // namespace app
