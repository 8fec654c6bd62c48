#pragma once
// The start-up listing of the memo folder, made on a thread of its own while
// Qt starts and the window builds its controls, then taken over in place of
// the first scan.

#include "store/creation_index.h"
#include "store/memo_list.h"
#include "store/newest_memos.h"

#include <QString>

#include <memory>
#include <optional>
#include <thread>

namespace store {

class FolderPrescan {
public:
    FolderPrescan() = default;
    ~FolderPrescan() { wait(); }
    FolderPrescan(const FolderPrescan&) = delete;
    FolderPrescan& operator=(const FolderPrescan&) = delete;

    // On another thread: loads the creation index from `indexFile` for
    // `memoFolder`, lists the folder (as scanMemoFolder does) and settles the
    // entries' creation times with the index. With `newest` > 0 only that
    // many newest memos are listed when they can be told apart without
    // reading every file (listNewestMemos), and the index is left as loaded;
    // otherwise the whole folder. The newest memos kept in `recordFile`
    // (readNewestRecord) stand for all of that, with no thread and no index,
    // while they are still good.
    void start(const QString& memoFolder, const QString& indexFile, int newest = 0,
               const QString& recordFile = {});
    // Waits for the listing to end.
    void wait();
    struct Listing {
        int pageCount = 0;   // 0: nothing to take
        bool whole = true;   // false: only the newest memos are in the list
        bool indexLoaded = true;   // false: the index was left as it was, unread
    };
    // When the listing was of `memoFolder` with the index in `indexFile` and
    // is still good to use, moves it into `list` (the newest memos alone at
    // its end, every other entry empty) and, when it was loaded, `index`.
    // Waits for it first; gives it only once.
    Listing take(const QString& memoFolder, const QString& indexFile, MemoList& list,
                 CreationIndex& index);
    // The folder may have changed since it was listed.
    void drop();

private:
    QString folder_;
    QString indexFile_;
    // Written by the listing's thread until wait() returns.
    CreationIndex index_;
    std::optional<NewestMemos> newest_;
    std::unique_ptr<MemoList> whole_;
    int pageCount_ = 0;
    bool indexLoaded_ = true;
    std::thread thread_;
};

} // namespace store
