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
        if (ok)
            times_.insert(QString::fromUtf8(line.mid(tab + 1)), t);
    }
}

QString CreationIndex::nameOf(QStringView path) const
{
    return (path.startsWith(folder_) ? path.mid(folder_.size()) : path).toString();
}

LocalFileTime CreationIndex::earliest(QStringView name, LocalFileTime birth) const
{
    const auto it = times_.constFind(name.toString());
    return it == times_.cend() ? birth : std::min(*it, birth);
}

LocalFileTime CreationIndex::earliestForPath(QStringView path, LocalFileTime birth) const
{
    if (times_.isEmpty())
        return birth;
    return earliest(nameOf(path), birth);
}

LocalFileTime CreationIndex::settle(const QString& name, LocalFileTime birth)
{
    auto it = times_.find(name);
    if (it == times_.end()) {
        times_.insert(name, birth);
        changed_ = true;
        return birth;
    }
    if (birth < *it) {
        *it = birth;
        changed_ = true;
    }
    return *it;
}

LocalFileTime CreationIndex::settleForPath(const QString& path, LocalFileTime birth)
{
    return settle(nameOf(path), birth);
}

void CreationIndex::keepOnly(const QSet<QString>& names)
{
    if (times_.removeIf([&](const auto& it) { return !names.contains(it.key()); }) > 0)
        changed_ = true;
}

bool CreationIndex::save(FileOps& ops, const QString& file)
{
    if (!changed_)
        return true;
    QByteArray bytes = header + folder_.toUtf8() + '\n';
    for (auto it = times_.cbegin(); it != times_.cend(); ++it) {
        // A line break in a name would split its line; such a name goes unrecorded.
        if (it.key().contains(QLatin1Char('\n')))
            continue;
        bytes += QByteArray::number(it.value()) + '\t' + it.key().toUtf8() + '\n';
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
    QSet<QString> listed;
    listed.reserve(last);
    for (int i = 1; i <= last; ++i) {
        MemoEntry& e = list[i];
        const QString name = e.path.mid(index.folder().size());
        e.created = index.settle(name, e.created);
        if (folderListed)
            listed.insert(name);
    }
    if (folderListed && listed.size() < index.size())
        index.keepOnly(listed);
}
