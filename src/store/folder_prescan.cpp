/*
 * Lists the memo folder at start-up on a thread of its own, or takes the newest memos from the
 * record file with no thread at all, and hands the result over once. start() first drops any
 * earlier listing, and take() and drop() join the thread before they read the members it writes,
 * so nothing is read while the listing runs. take() gives the listing only when it asks for the
 * same folder and index file that start() was given.
 */
#include "store/folder_prescan.h"

#include "store/newest_record.h"

#include <QFileInfo>

#include <utility>

namespace store {

void FolderPrescan::start(const QString& memoFolder, const QString& indexFile, int newest,
                          const QString& recordFile)
{
    drop();
    if (memoFolder.isEmpty())
        return;
    folder_ = memoFolder;
    indexFile_ = indexFile;
    if (newest > 0 && !recordFile.isEmpty()) {
        newest_ = readNewestRecord(recordFile, memoFolder, indexFile, newest);
        if (newest_) {
            pageCount_ = newest_->pageCount;
            // The record stands for the listing and the index is never read, so take() leaves the
            // caller's index untouched.
            indexLoaded_ = false;
            return;
        }
    }
    // The lambda takes its own copies of the folder, the index file and the count. It writes
    // index_, newest_, whole_ and pageCount_, which are read only after wait() has joined the
    // thread.
    thread_ = std::thread([this, memoFolder, indexFile, newest] {
        index_.load(indexFile, memoFolder);
        if (newest > 0) {
            newest_ = listNewestMemos(memoFolder, index_, newest);
            if (newest_) {
                pageCount_ = newest_->pageCount;
                return;
            }
        }
        whole_ = std::make_unique<MemoList>();
        pageCount_ = scanMemoFolder(memoFolder, *whole_);
        // The folder counts as listed only when it is a directory, so a missing folder drops no
        // recorded names from the index.
        settleCreationTimes(index_, *whole_, pageCount_, QFileInfo(memoFolder).isDir());
    });
}

void FolderPrescan::wait()
{
    if (thread_.joinable())
        thread_.join();
}

void FolderPrescan::drop()
{
    wait();
    folder_.clear();
    indexFile_.clear();
    newest_.reset();
    whole_.reset();
    pageCount_ = 0;
    indexLoaded_ = true;
}

FolderPrescan::Listing FolderPrescan::take(const QString& memoFolder, const QString& indexFile,
                                           MemoList& list, CreationIndex& index)
{
    wait();
    Listing listing;
    // On a mismatch, or after drop(), the Listing keeps pageCount 0, which means nothing to take.
    if (!folder_.isEmpty() && folder_ == memoFolder && indexFile_ == indexFile) {
        listing.pageCount = pageCount_;
        listing.whole = newest_ == std::nullopt;
        listing.indexLoaded = indexLoaded_;
        if (newest_)
            placeNewestMemos(*newest_, list);
        else
            list = std::move(*whole_);
        if (indexLoaded_)
            index = std::move(index_);
    }
    // The listing goes once it is taken, so a second take() gets nothing.
    drop();
    return listing;
}

} // namespace store
