#pragma once
#include <QString>

namespace platform {

// Every message box and question of the program, identified by what it asks,
// never by its text. Tests answer them with a script.
enum class Prompt {
    AppError,             // エラーが発生しました。
    MemoFolderMissing,    // 前回までのメモフォルダが存在しません。…
    CannotWrite,          // 書き込みができません
    MemoFolderTooLong,    // the default memo folder's path does not fit info.dat
    FolderRefused,        // the folder chosen in the panel cannot be stored
    FolderCapacity,       // メモが最大数3000枚を超えました。…
    MaxFiles,             // 最大ファイル数に達しました。…
    DeleteBlank,          // このページは削除できません
    ConfirmTrash,         // ゴミ箱へ移動します
    ConfirmDelete,        // 削除します
    SaveFailed,           // a memo could not be written
    SaveKeptElsewhere,    // … and its text waits in the data folder instead
    LoadFailed,           // a memo could not be read
    MemoBytesAtRisk,      // a memo holds bytes a save would change; shown read-only
    ConvertMemo,          // … edit it all the same, converting those bytes?
    MemoTooLarge,         // a memo too large to edit shows only its head
    DeleteFailed,         // a memo could not be deleted or trashed
    EditedFileDeleted,    // 編集中のメモファイルが削除されました。…
    EditedFileOverwritten,// 編集中のメモが上書きされました。…
    ConfirmOverwriteCopy, // コピーされたファイルを編集中のメモで上書きします。…
    NoPrinter,            // プリンターが接続されていません。
    NoDefaultPrinter,     // printers exist but none is the default; the dialog opens after
    PrintUnavailable,     // 印刷機能を読み込めません。
    KeptTextsBack,        // memos that could not be saved are back as new memos
    StartFailed,          // ぴるぽメモ Ⅲ を起動できません。… (no lock, no hand-over)
};

enum class Buttons { Ok, OkCancel, YesNo };
enum class Icon { None, Information, Warning, Critical };
enum class Answer { Ok, Cancel, Yes, No };

struct PromptText {
    QString text;
    QString caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer ask(Prompt id, const PromptText& what) = 0;
};

} // namespace platform
