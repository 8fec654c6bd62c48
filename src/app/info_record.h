#pragma once
#include "platform/file_ops.h"
// The settings record and the 936-byte image of "info.dat".

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace app {

inline constexpr std::array<int, 10> FontSizeList{6, 8, 9, 10, 11, 12, 14, 16, 18, 20};
inline constexpr const char* versionText = "3.22";

struct Settings {
    std::int32_t sheetCount = 1;
    std::int32_t sortOrder = 1;
    std::int32_t smoothScroll = 1;
    QString memoFolder;          // ends with the separator
    QString reservedText;
    std::int32_t fontSize = 9;
    bool trayResident = true;
    bool imeAutoOn = false;
    bool alwaysOnTop = false;
    bool deleteToRecycleBin = true;
    bool autoStart = true;
    // What the log-on box last showed of the desktop's log-on entry, or last
    // wrote to it: the entry changes only when autoStart moves away from it.
    // Not stored in info.dat.
    bool autoStartAsShown = true;
    bool operator==(const Settings&) const = default;
};

struct WindowRect {
    std::int32_t top = 0, left = 0, height = 0, width = 0;
};

// Byte image of info.dat, little-endian, CP932 texts zero-terminated in their fields.
class InfoRecord {
public:
    static constexpr int size = 936;
    static constexpr int productOffset = 0, productSize = 20;
    static constexpr int versionOffset = 20, versionSize = 16;
    static constexpr int sheetCountOffset = 36, sortOrderOffset = 40, smoothScrollOffset = 44;
    static constexpr int folderOffset = 48, folderSize = 260;
    static constexpr int fontSizeOffset = 408, trayOffset = 412;
    static constexpr int topOffset = 416, leftOffset = 420, heightOffset = 424, widthOffset = 428;
    static constexpr int imeOffset = 432, topmostOffset = 433, trashOffset = 434, autoStartOffset = 435;

    InfoRecord() { bytes_.fill(0); }

    // A new file's image: defaults, with `defaultMemoFolder` in the folder field.
    static InfoRecord defaults(const QString& defaultMemoFolder);

    std::array<std::uint8_t, size>& bytes() { return bytes_; }
    const std::array<std::uint8_t, size>& bytes() const { return bytes_; }
    QByteArray toByteArray() const;
    // Overlays up to `size` bytes from the start; bytes past `data` keep their value.
    void overlay(const QByteArray& data);

    std::int32_t int32At(int offset) const;
    void setInt32At(int offset, std::int32_t value);
    std::uint8_t byteAt(int offset) const { return bytes_[static_cast<size_t>(offset)]; }
    void setByteAt(int offset, std::uint8_t v) { bytes_[static_cast<size_t>(offset)] = v; }

    // Text of a field up to its first zero, or to the field's end when it has none.
    QByteArray fieldText(int offset, int fieldSize) const;
    // Writes `text` and a zero into the field, leaving the rest of the field as it
    // is. False (nothing written) when text + zero does not fit.
    bool setFieldText(int offset, int fieldSize, const QByteArray& text);

    QString version() const;
    QString memoFolder() const;
    // Clears the folder field and writes `folder`; false (field untouched) when
    // its CP932 bytes and the zero do not fit.
    bool setMemoFolder(const QString& folder);
    WindowRect windowRect() const;
    void setWindowRect(const WindowRect& r);

    // Fills a Settings record from the image (no range checks).
    Settings toSettings() const;
    // Stores every field of `s` except the folder (see setMemoFolder).
    void storeSettings(const Settings& s);

    // Brings an image of another version to this one: version text, and the four
    // flags older files lack. True when something changed.
    bool upgrade();

private:
    std::array<std::uint8_t, size> bytes_{};
};

// True when `folder` fits the folder field with its zero.
bool memoFolderFits(const QString& folder);

// The memo folder `record` names, ending with the separator. A default folder
// CP932 cannot spell (an accented home folder, say) is stored with '?' in it;
// read back, it still means `defaultMemoFolder`.
QString memoFolderOf(const InfoRecord& record, const QString& defaultMemoFolder);
// The memo folder `settingsFile` names, read without writing anything; the
// default folder when the file cannot be read. A guess made ahead of loading.
QString memoFolderNamedIn(const QString& settingsFile, const QString& defaultMemoFolder);

enum class SettingsFileResult { Ok, Created, Upgraded, ReadFailed, WriteFailed };

// Load: creates the file with defaults when missing, reads up to 936 bytes over
// the image, upgrades a file of another version (rewriting it). Created or
// Upgraded say what happened; ReadFailed when the file exists but cannot be
// read; WriteFailed when creating or rewriting it failed.
SettingsFileResult loadSettingsFile(const QString& settingsFile, const QString& defaultMemoFolder,
                                    InfoRecord& record,
                                    platform::FileOps& ops = platform::realFileOps());
// Writes the whole image, replacing the file in one step: a failed or
// interrupted save leaves the previous file as it was.
// Every byte goes through `ops`, like every other write of the program.
SettingsFileResult saveSettingsFile(const QString& settingsFile, const InfoRecord& record,
                                    platform::FileOps& ops = platform::realFileOps());

} // namespace app
