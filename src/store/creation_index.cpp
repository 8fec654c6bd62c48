#include "store/creation_index.h"

#include "store/memo_list.h"

#include <algorithm>

namespace {
const QByteArray header = QByteArrayLiteral("pirupomemo creation times 1\n");
} // namespace

void CreationIndex::reset(const QString& folder)
{
    changed_ = !times_.isEmpty() || folder != folder_;
    folder_ = folder;
    times_.clear();
}

void CreationIndex::load(const QString& file, const QString& folder)
{
    reset(folder);
    changed_ = false;
    QByteArray bytes;
    if (!readWholeFile(file, bytes) || !bytes.startsWith(header))
        return;
    const QList<QByteArray> lines = bytes.mid(header.size()).split('\n');
    if (lines.isEmpty() || QString::fromUtf8(lines.first()) != folder)
        return;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        bool ok = false;
        const LocalFileTime t = line.left(tab).toULongLong(&ok);
        const QString name = QString::fromUtf8(line.mid(tab + 1));
        if (ok && isName(name))
            times_.insert(name, t);
    }
}

QString CreationIndex::keyOf(const QString& path) const
{
    if (folder_.isEmpty() || !path.startsWith(folder_))
        return path;
    const qsizetype n = path.size() - folder_.size();
    const QString name = QString::fromRawData(path.constData() + folder_.size(), n);
    return isName(name) ? name : path;
}

LocalFileTime CreationIndex::earliest(const QString& path, LocalFileTime birth) const
{
    const auto it = times_.constFind(keyOf(path));
    return it == times_.cend() ? birth : std::min(*it, birth);
}

LocalFileTime CreationIndex::settle(const QString& path, LocalFileTime birth)
{
    const QString key = keyOf(path);
    auto it = times_.find(key);
    if (it == times_.end()) {
        // A key of its own: the path's characters are only lent.
        times_.insert(QString(key.constData(), key.size()), birth);
        changed_ = true;
        return birth;
    }
    if (birth < *it) {
        *it = birth;
        changed_ = true;
    }
    return *it;
}

void CreationIndex::keepOnly(const QSet<QString>& paths)
{
    const auto pathOf = [this](const QString& key) { return isName(key) ? folder_ + key : key; };
    if (times_.removeIf([&](const auto& it) { return !paths.contains(pathOf(it.key())); }) > 0)
        changed_ = true;
}

bool CreationIndex::save(FileOps& ops, const QString& file)
{
    if (!changed_)
        return true;
    QByteArray bytes = header + folder_.toUtf8() + '\n';
    for (auto it = times_.cbegin(); it != times_.cend(); ++it) {
        const QString& name = it.key();
        // A line break in a name would split its line; such a name goes unrecorded.
        if (!isName(name) || name.contains(QLatin1Char('\n')))
            continue;
        bytes += QByteArray::number(it.value()) + '\t' + name.toUtf8() + '\n';
    }
    const QString fresh = file + QStringLiteral(".new");
    FileOps::Handle h = FileOps::invalidHandle;
    if (ops.createTruncate(fresh, h) != FileOpError::None)
        return false;
    const bool written = ops.writeAt(h, 0, bytes) == FileOpError::None &&
                         ops.sync(h) == FileOpError::None;
    const bool closed = ops.close(h) == FileOpError::None;
    if (!written || !closed || ops.rename(fresh, file) != FileOpError::None) {
        ops.remove(fresh);
        return false;
    }
    changed_ = false;
    return true;
}

void settleCreationTimes(CreationIndex& index, MemoList& list, int pageCount, bool folderListed)
{
    const int last = std::clamp(pageCount, 1, MemoList::size()) - 1;
    for (int i = 1; i <= last; ++i) {
        MemoEntry& e = list[i];
        e.created = index.settle(e.path, e.birth);
    }
    // Every listed name is in the index now: it holds more only when some
    // file is gone, and only then is the set of listed paths worth building.
    if (!folderListed || index.size() <= last)
        return;
    QSet<QString> listed;
    listed.reserve(last);
    for (int i = 1; i <= last; ++i)
        listed.insert(list[i].path);
    index.keepOnly(listed);
}
