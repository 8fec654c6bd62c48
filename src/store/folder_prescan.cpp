#include "store/folder_prescan.h"

#include "store/newest_memos.h"

#include <QFileInfo>

namespace store {

void FolderPrescan::start(const QString& memoFolder, const QString& indexFile, MemoList& list,
                          CreationIndex& index, int newest)
{
    wait();
    folder_ = memoFolder;
    listing_ = {};
    if (memoFolder.isEmpty())
        return;
    thread_ = std::thread([this, memoFolder, indexFile, &list, &index, newest] {
        index.load(indexFile, memoFolder);
        if (newest > 0) {
            if (const auto found = listNewestMemos(memoFolder, index, newest)) {
                placeNewestMemos(*found, list);
                listing_ = {found->pageCount, false};
                return;
            }
        }
        const int pageCount = scanMemoFolder(memoFolder, list);
        settleCreationTimes(index, list, pageCount, QFileInfo(memoFolder).isDir());
        listing_ = {pageCount, true};
    });
}

void FolderPrescan::wait()
{
    if (thread_.joinable())
        thread_.join();
}

FolderPrescan::Listing FolderPrescan::take(const QString& memoFolder)
{
    wait();
    const Listing listing = !folder_.isEmpty() && folder_ == memoFolder ? listing_ : Listing{};
    folder_.clear();
    return listing;
}

} // namespace store
