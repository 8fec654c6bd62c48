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
    // entries' creation times with the index. Nothing may touch `list` or
    // `index` until wait() has returned.
    void start(const QString& memoFolder, const QString& indexFile, MemoList& list,
               CreationIndex& index);
    // Waits for the listing to end.
    void wait();
    // The listing's page count when it was of `memoFolder` and is still good
    // to use; 0 otherwise. Waits for it first; gives it only once.
    int take(const QString& memoFolder);
    // The folder may have changed since it was listed.
    void drop()
    {
        wait();
        folder_.clear();
    }

private:
    QString folder_;
    int pageCount_ = 0;
    std::thread thread_;
};

} // namespace store
