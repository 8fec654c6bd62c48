/*
 * Handles a fixed-size settings record and its file: fields sit at fixed byte offsets, as
 * little-endian 32-bit integers, single flag bytes or NUL-ended cp932 texts. A record starts from
 * defaults(), takes file bytes through overlay(), is brought to the current version by upgrade(),
 * and converts to and from Settings. loadSettingsFile creates a missing file from defaults, reads
 * up to size bytes, and rewrites the file when upgraded; saveSettingsFile writes through FileOps
 * into a temporary file renamed over the old one.
 */
#include "app/info_record.h"

#include <QFileInfo>

#include "platform/cp932.h"
#include "platform/file_ops.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

using platform::FileOpError;
using platform::FileOps;
using platform::openRegularFile;

namespace app {

namespace {

constexpr char productName[] = "ぴるぽメモ Ⅲ";

// Folder texts are stored in cp932, so fit checks and comparisons use the encoded length and
// bytes.
QByteArray folderBytes(const QString& folder) { return cp932::encode(folder); }

} // namespace

InfoRecord InfoRecord::defaults(const QString& defaultMemoFolder)
{
    InfoRecord r;
    r.setFieldText(productOffset, productSize, cp932::encode(QString::fromUtf8(productName)));
    r.setFieldText(versionOffset, versionSize, QByteArray(versionText));
    r.setInt32At(sheetCountOffset, 1);
    r.setInt32At(sortOrderOffset, 1);
    r.setInt32At(smoothScrollOffset, 1);
    // A folder too long for its field leaves it empty; the caller checks
    // memoFolderFits() first and refuses to start with such a folder.
    r.setMemoFolder(defaultMemoFolder);
    r.setInt32At(fontSizeOffset, 9);
    r.setByteAt(trayOffset, 1);
    r.setWindowRect({0, 0, 500, 480});
    r.setByteAt(imeOffset, 0);
    r.setByteAt(topmostOffset, 0);
    r.setByteAt(trashOffset, 1);
    r.setByteAt(autoStartOffset, 1);
    return r;
}

QByteArray InfoRecord::toByteArray() const
{
    // Always exactly size bytes, whatever the fields hold.
    return QByteArray(reinterpret_cast<const char*>(bytes_.data()), size);
}

void InfoRecord::overlay(const QByteArray& data)
{
    // Short data replaces only the leading bytes and the rest keep their earlier values; bytes
    // past size are dropped.
    const auto n = static_cast<size_t>(std::min<qsizetype>(data.size(), size));
    std::memcpy(bytes_.data(), data.constData(), n);
}

// Assembled byte by byte so the file stays little-endian on any host.
std::int32_t InfoRecord::int32At(int offset) const
{
    // Reads from the highest byte down: bytes 01 00 00 00 give 1, and FF FF FF FF give -1.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | byteAt(offset + i);
    return static_cast<std::int32_t>(v);
}

void InfoRecord::setInt32At(int offset, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    // Lowest byte first, matching int32At().
    for (int i = 0; i < 4; ++i, v >>= 8)
        setByteAt(offset + i, static_cast<std::uint8_t>(v & 0xFFu));
}

QByteArray InfoRecord::fieldText(int offset, int fieldSize) const
{
    const auto* begin = bytes_.data() + offset;
    const auto* end = begin + fieldSize;
    // The text ends at the first zero byte, or at the field's end when the field holds no zero.
    const auto* zero = std::find(begin, end, std::uint8_t{0});
    return QByteArray(reinterpret_cast<const char*>(begin), static_cast<qsizetype>(zero - begin));
}

bool InfoRecord::setFieldText(int offset, int fieldSize, const QByteArray& text)
{
    // One byte is kept for the terminator, so a field of 8 takes at most 7 bytes; bytes after the
    // terminator are left as they were.
    if (text.size() + 1 > fieldSize)
        return false;
    std::memcpy(bytes_.data() + offset, text.constData(), static_cast<size_t>(text.size()));
    setByteAt(offset + static_cast<int>(text.size()), 0);
    return true;
}

QString InfoRecord::version() const
{
    return cp932::decode(fieldText(versionOffset, versionSize));
}

QString InfoRecord::memoFolder() const
{
    return cp932::decode(fieldText(folderOffset, folderSize));
}

bool InfoRecord::setMemoFolder(const QString& folder)
{
    const QByteArray text = folderBytes(folder);
    // Checked before clearing, so a folder that does not fit leaves the stored one intact.
    if (text.size() + 1 > folderSize)
        return false;
    // Cleared first so a shorter folder leaves no tail of the previous one after its terminator.
    std::fill_n(bytes_.begin() + folderOffset, folderSize, std::uint8_t{0});
    return setFieldText(folderOffset, folderSize, text);
}

bool memoFolderFits(const QString& folder)
{
    return folderBytes(folder).size() + 1 <= InfoRecord::folderSize;
}

WindowRect InfoRecord::windowRect() const
{
    return {int32At(topOffset), int32At(leftOffset), int32At(heightOffset), int32At(widthOffset)};
}

void InfoRecord::setWindowRect(const WindowRect& r)
{
    setInt32At(topOffset, r.top);
    setInt32At(leftOffset, r.left);
    setInt32At(heightOffset, r.height);
    setInt32At(widthOffset, r.width);
}

Settings InfoRecord::toSettings() const
{
    Settings s;
    s.sheetCount = int32At(sheetCountOffset);
    s.sortOrder = int32At(sortOrderOffset);
    s.smoothScroll = int32At(smoothScrollOffset);
    s.memoFolder = memoFolder();
    // Folder texts end with the separator; a record written by hand may lack it.
    if (!s.memoFolder.isEmpty() && !s.memoFolder.endsWith(QLatin1Char('/')))
        s.memoFolder += QLatin1Char('/');
    s.fontSize = int32At(fontSizeOffset);
    s.trayResident = byteAt(trayOffset) != 0;
    s.imeAutoOn = byteAt(imeOffset) != 0;
    s.alwaysOnTop = byteAt(topmostOffset) != 0;
    s.deleteToRecycleBin = byteAt(trashOffset) != 0;
    s.autoStart = byteAt(autoStartOffset) != 0;
    return s;
}

void InfoRecord::storeSettings(const Settings& s)
{
    // The memo folder and window rectangle are not written here; setMemoFolder() and
    // setWindowRect() store them.
    const auto flag = [](bool on) { return static_cast<std::uint8_t>(on ? 1 : 0); };
    setInt32At(sheetCountOffset, s.sheetCount);
    setInt32At(sortOrderOffset, s.sortOrder);
    setInt32At(smoothScrollOffset, s.smoothScroll != 0 ? 1 : 0);
    setInt32At(fontSizeOffset, s.fontSize);
    setByteAt(trayOffset, flag(s.trayResident));
    setByteAt(imeOffset, flag(s.imeAutoOn));
    setByteAt(topmostOffset, flag(s.alwaysOnTop));
    setByteAt(trashOffset, flag(s.deleteToRecycleBin));
    setByteAt(autoStartOffset, flag(s.autoStart));
}

bool InfoRecord::upgrade()
{
    // Any version text other than the current one, older or newer, gets the current version and
    // the four fields reset.
    if (fieldText(versionOffset, versionSize) == QByteArray(versionText))
        return false;
    setFieldText(versionOffset, versionSize, QByteArray(versionText));
    // The four settings that files of older versions do not hold.
    setByteAt(imeOffset, 0);
    setByteAt(topmostOffset, 0);
    setByteAt(trashOffset, 1);
    setByteAt(autoStartOffset, 1);
    return true;
}

QString memoFolderOf(const InfoRecord& record, const QString& defaultMemoFolder)
{
    // When the field holds exactly the default's bytes, the default string is returned as given
    // rather than the decoded, separator-completed text.
    if (record.fieldText(InfoRecord::folderOffset, InfoRecord::folderSize) ==
        folderBytes(defaultMemoFolder))
        return defaultMemoFolder;
    return record.toSettings().memoFolder;
}

QString memoFolderNamedIn(const QString& settingsFile, const QString& defaultMemoFolder)
{
    // Starting from defaults means a missing file, or one shorter than a record, still yields a
    // folder.
    InfoRecord record = InfoRecord::defaults(defaultMemoFolder);
    QFile file;
    if (openRegularFile(file, settingsFile))
        record.overlay(file.read(InfoRecord::size));
    return memoFolderOf(record, defaultMemoFolder);
}

SettingsFileResult loadSettingsFile(const QString& settingsFile, const QString& defaultMemoFolder,
                                    InfoRecord& record, FileOps& ops)
{
    bool created = false;
    // Only a new file is reset to defaults; an existing one is overlaid onto whatever `record`
    // held on entry.
    if (!QFile::exists(settingsFile)) {
        record = InfoRecord::defaults(defaultMemoFolder);
        if (saveSettingsFile(settingsFile, record, ops) != SettingsFileResult::Ok)
            return SettingsFileResult::WriteFailed;
        created = true;
    }

    // A pipe or device under that name would block start-up forever.
    QFile file;
    if (!openRegularFile(file, settingsFile))
        return SettingsFileResult::ReadFailed;
    QByteArray data;
    // Reads until size bytes arrive or the file ends; a short file leaves the remaining bytes of
    // `record` unchanged.
    while (data.size() < InfoRecord::size) {
        const QByteArray chunk = file.read(InfoRecord::size - data.size());
        if (file.error() != QFileDevice::NoError)
            return SettingsFileResult::ReadFailed;
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    file.close();
    record.overlay(data);

    // An upgraded record is written back at once, and a failed write counts as a failed load.
    if (record.upgrade()) {
        if (saveSettingsFile(settingsFile, record, ops) != SettingsFileResult::Ok)
            return SettingsFileResult::WriteFailed;
        return SettingsFileResult::Upgraded;
    }
    return created ? SettingsFileResult::Created : SettingsFileResult::Ok;
}

SettingsFileResult saveSettingsFile(const QString& settingsFile, const InfoRecord& record,
                                    FileOps& ops)
{
    // Written beside the old file and renamed over it, so a crash mid-save
    // leaves the previous settings rather than a truncated file.
    const QString temp = settingsFile + QStringLiteral(".new");
    FileOps::Handle h = FileOps::invalidHandle;
    if (ops.createTemporary(temp, h) != FileOpError::None)
        return SettingsFileResult::WriteFailed;
    bool ok = ops.writeAt(h, 0, record.toByteArray()) == FileOpError::None &&
              ops.sync(h) == FileOpError::None;
    // Close runs even after a failed write, so the handle is always released; the rename happens
    // only when every step succeeded.
    ok = ops.close(h) == FileOpError::None && ok;
    ok = ok && ops.rename(temp, settingsFile) == FileOpError::None;
    if (!ok) {
        ops.remove(temp);
        return SettingsFileResult::WriteFailed;
    }
    // The folder is synced after the rename; its result does not change the answer.
    ops.syncFolder(QFileInfo(settingsFile).absolutePath());
    return SettingsFileResult::Ok;
}

} // namespace app
