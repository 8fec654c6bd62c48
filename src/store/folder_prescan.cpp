#include "store/folder_prescan.h"

#include <QFileInfo>

namespace store {

void FolderPrescan::start(const QString& memoFolder, const QString& indexFile, MemoList& list,
                          CreationIndex& index)
{
    wait();
    folder_ = memoFolder;
    pageCount_ = 0;
    if (memoFolder.isEmpty())
        return;
    thread_ = std::thread([this, memoFolder, indexFile, &list, &index] {
        index.load(indexFile, memoFolder);
        const int pageCount = scanMemoFolder(memoFolder, list);
        settleCreationTimes(index, list, pageCount, QFileInfo(memoFolder).isDir());
        pageCount_ = pageCount;
    });
}

void FolderPrescan::wait()
{
    if (thread_.joinable())
        thread_.join();
}

int FolderPrescan::take(const QString& memoFolder)
{
    wait();
    const int pageCount = !folder_.isEmpty() && folder_ == memoFolder ? pageCount_ : 0;
    folder_.clear();
    return pageCount;
}

} // namespace store
