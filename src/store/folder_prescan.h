#pragma once
// The start-up listing of the memo folder, made on a thread of its own while
// the window builds its controls, then taken over in place of the first scan.

#include "store/creation_index.h"
#include "store/memo_list.h"

#include <QString>

#include <thread>

namespace store {

class FolderPrescan {
public:
    FolderPrescan() = default;
    ~FolderPrescan() { wait(); }
    FolderPrescan(const FolderPrescan&) = delete;
    FolderPrescan& operator=(const FolderPrescan&) = delete;

    // On another thread: loads `index` from `indexFile` for `memoFolder`,
    // lists the folder into `list` (as scanMemoFolder does) and settles the
    // entries' creation times with the index. With `newest` > 0 the list holds
    // only that many newest memos at its end when they can be told apart
    // without reading every file (listNewestMemos), and the index is left as
    // loaded; otherwise the whole folder. Nothing may touch `list` or `index`
    // until wait() has returned.
    void start(const QString& memoFolder, const QString& indexFile, MemoList& list,
               CreationIndex& index, int newest = 0);
    // Waits for the listing to end.
    void wait();
    struct Listing {
        int pageCount = 0;   // 0: nothing to take
        bool whole = true;   // false: only the newest memos are in the list
    };
    // The listing when it was of `memoFolder` and is still good to use.
    // Waits for it first; gives it only once.
    Listing take(const QString& memoFolder);
    // The folder may have changed since it was listed.
    void drop()
    {
        wait();
        folder_.clear();
    }

private:
    QString folder_;
    Listing listing_;
    std::thread thread_;
};

} // namespace store
