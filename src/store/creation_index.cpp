#include "store/creation_index.h"

#include "store/memo_list.h"

#include <algorithm>
#include <charconv>
#include <optional>

using filetimes::LocalFileTime;
using platform::FileOpError;
using platform::FileOps;
using platform::readWholeFile;

namespace store {

namespace {

const QByteArray header = QByteArrayLiteral("pirupomemo creation times 1\n");

bool isName(std::string_view key)
{
    return key.find('/') == std::string_view::npos;
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A whole unsigned decimal number that fits 64 bits, as the index writes its times.
std::optional<LocalFileTime> decimalNumber(std::string_view digits)
{
    LocalFileTime value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// A copy (a backup restored, a new machine, a sync tool) gives every memo a
// new birth time, but the memo's name still holds the time it was started.
// A name more than a minute older than the birth time is such a memo; a new
// memo is created within moments of its name and keeps its birth time.
constexpr LocalFileTime copiedAfter = 60ull * 10'000'000ull;

LocalFileTime firstSeenTime(std::string_view key, LocalFileTime birth)
{
    const std::size_t slash = key.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    LocalFileTime started = 0;
    if (filetimes::memoNameTime(name, started) && started + copiedAfter < birth)
        return started;
    return birth;
}

// FNV-1a over the UTF-8 bytes.
std::uint64_t hashOf(std::string_view key)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A key as UTF-8; memo names are ASCII, which needs no allocation.
class Utf8Key {
public:
    explicit Utf8Key(QStringView key)
    {
        const qsizetype n = key.size();
        if (n <= static_cast<qsizetype>(sizeof ascii_)) {
            qsizetype i = 0;
            for (; i < n && key[i].unicode() < 0x80; ++i)
                ascii_[i] = static_cast<char>(key[i].unicode());
            if (i == n) {
                view_ = std::string_view(ascii_, static_cast<std::size_t>(n));
                return;
            }
        }
        other_ = key.toUtf8();
        view_ = std::string_view(other_.constData(), static_cast<std::size_t>(other_.size()));
    }
    std::string_view view() const { return view_; }

private:
    char ascii_[64];
    QByteArray other_;
    std::string_view view_;
};

} // namespace

void CreationIndex::reset(const QString& folder)
{
    changed_ = count_ > 0 || folder != folder_;
    folder_ = folder;
    keys_.clear();
    slots_.clear();
    count_ = 0;
}

std::size_t CreationIndex::slotFor(std::string_view key) const
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hashOf(key)) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.offset == Slot::unused || keyAt(slot) == key)
            return i;
    }
}

const CreationIndex::Slot* CreationIndex::find(QStringView key) const
{
    if (count_ == 0)
        return nullptr;
    const Slot& slot = slots_[slotFor(Utf8Key(key).view())];
    return slot.offset == Slot::unused ? nullptr : &slot;
}

void CreationIndex::insert(std::string_view key, LocalFileTime time)
{
    if ((count_ + 1) * 4 > static_cast<int>(slots_.size()) * 3) {
        std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.offset != Slot::unused)
                slots_[slotFor(keyAt(s))] = s;
        }
    }
    Slot& slot = slots_[slotFor(key)];
    if (slot.offset != Slot::unused) {
        slot.time = time;
        return;
    }
    slot.offset = static_cast<std::uint32_t>(keys_.size());
    slot.length = static_cast<std::uint32_t>(key.size());
    slot.time = time;
    keys_.append(key);
    ++count_;
}

void CreationIndex::load(const QString& file, const QString& folder)
{
    reset(folder);
    changed_ = false;
    QByteArray bytes;
    if (!readWholeFile(file, bytes) || !bytes.startsWith(header))
        return;
    const std::string_view text(bytes.constData() + header.size(),
                                static_cast<std::size_t>(bytes.size() - header.size()));
    const std::size_t firstEnd = std::min(text.find('\n'), text.size());
    if (QString::fromUtf8(text.data(), static_cast<qsizetype>(firstEnd)) != folder)
        return;
    const std::string_view lines = text.substr(std::min(firstEnd + 1, text.size()));
    // Sized for every line at once: growing would rehash the table again and again.
    const auto lineCount = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')) + 1;
    std::size_t slotCount = 16;
    while (slotCount * 3 < lineCount * 4)
        slotCount *= 2;
    slots_.assign(slotCount, Slot{});
    keys_.reserve(lines.size());
    QByteArray converted;
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', at), lines.size());
        const std::string_view line = lines.substr(at, end - at);
        at = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == 0 || tab == std::string_view::npos)
            continue;
        const std::optional<LocalFileTime> t = decimalNumber(line.substr(0, tab));
        std::string_view key = line.substr(tab + 1);
        // Through QString and back, so that bytes that are not UTF-8 become
        // what a lookup by the same name would find; ASCII stays as it is.
        if (!isAscii(key)) {
            converted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).toUtf8();
            key = std::string_view(converted.constData(), static_cast<std::size_t>(converted.size()));
        }
        if (t && isName(key))
            insert(key, *t);
    }
}

QStringView CreationIndex::keyOf(const QString& path) const
{
    if (folder_.isEmpty() || !path.startsWith(folder_))
        return path;
    const QStringView name = QStringView(path).sliced(folder_.size());
    return name.contains(QLatin1Char('/')) ? QStringView(path) : name;
}

LocalFileTime CreationIndex::earliest(const QString& path, LocalFileTime birth) const
{
    const Slot* slot = find(keyOf(path));
    return slot ? std::min(slot->time, birth) : birth;
}

LocalFileTime CreationIndex::listedTime(const QString& path, LocalFileTime birth) const
{
    const QStringView key = keyOf(path);
    if (const Slot* slot = find(key))
        return std::min(slot->time, birth);
    return firstSeenTime(Utf8Key(key).view(), birth);
}

std::optional<LocalFileTime> CreationIndex::recorded(QStringView name) const
{
    if (name.contains(QLatin1Char('/')))
        return std::nullopt;
    const Slot* slot = find(name);
    return slot ? std::optional<LocalFileTime>(slot->time) : std::nullopt;
}

LocalFileTime CreationIndex::settle(const QString& path, LocalFileTime birth)
{
    return settleAs(path, birth, false);
}

LocalFileTime CreationIndex::settleListed(const QString& path, LocalFileTime birth)
{
    return settleAs(path, birth, true);
}

LocalFileTime CreationIndex::settleAs(const QString& path, LocalFileTime birth, bool listed)
{
    const Utf8Key key(keyOf(path));
    if (!slots_.empty()) {
        Slot& slot = slots_[slotFor(key.view())];
        if (slot.offset != Slot::unused) {
            if (birth < slot.time) {
                slot.time = birth;
                changed_ = true;
            }
            return slot.time;
        }
    }
    const LocalFileTime first = listed ? firstSeenTime(key.view(), birth) : birth;
    insert(key.view(), first);
    changed_ = true;
    return first;
}

void CreationIndex::keepOnly(const QSet<QString>& paths)
{
    std::vector<Slot> kept;
    for (const Slot& slot : slots_) {
        if (slot.offset == Slot::unused)
            continue;
        const std::string_view key = keyAt(slot);
        const QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        if (paths.contains(isName(key) ? folder_ + text : text))
            kept.push_back(slot);
    }
    if (static_cast<int>(kept.size()) == count_)
        return;
    std::string old;
    old.swap(keys_);
    slots_.clear();
    count_ = 0;
    for (const Slot& slot : kept)
        insert(std::string_view(old.data() + slot.offset, slot.length), slot.time);
    changed_ = true;
}

bool CreationIndex::save(FileOps& ops, const QString& file)
{
    if (!changed_)
        return true;
    // An index of no folder was never read: writing it would lose the one kept.
    if (folder_.isEmpty())
        return false;
    QByteArray bytes = header + folder_.toUtf8() + '\n';
    bytes.reserve(bytes.size() + static_cast<qsizetype>(keys_.size()) + 22 * count_);
    for (const Slot& slot : slots_) {
        if (slot.offset == Slot::unused)
            continue;
        const std::string_view name = keyAt(slot);
        // A line break in a name would split its line; such a name goes unrecorded.
        if (!isName(name) || name.find('\n') != std::string_view::npos)
            continue;
        bytes += QByteArray::number(slot.time) + '\t';
        bytes.append(name.data(), static_cast<qsizetype>(name.size()));
        bytes += '\n';
    }
    const QString fresh = file + QStringLiteral(".new");
    FileOps::Handle h = FileOps::invalidHandle;
    if (ops.createTemporary(fresh, h) != FileOpError::None)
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
        // No birth time to record: a zero would stand as the name's earliest
        // time for good, and the file's date would stay 1601 once readable.
        if (timesUnread(e))
            continue;
        e.created = index.settleListed(e.path, e.birth);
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

} // namespace store
