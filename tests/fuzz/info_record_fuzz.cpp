// Feeds arbitrary bytes to the settings image as "info.dat" would give them
// (the first 936 bytes over a fresh image) and checks that every field is read
// within its field, the settings come back unchanged once stored, and the
// upgrade is done once.
#include "app/info_record.h"
#include "fuzz_check.h"
#include "platform/cp932.h"

#include <cstdint>

using app::InfoRecord;
using app::Settings;
using app::WindowRect;
using app::memoFolderFits;
using app::versionText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    InfoRecord record = InfoRecord::defaults(QStringLiteral("/home/user/Documents/pirupomemo/"));
    record.overlay(raw);
    const QByteArray image = record.toByteArray();
    FUZZ_CHECK(image.size() == InfoRecord::size);
    FUZZ_CHECK(image.left(static_cast<qsizetype>(size)) == raw.left(InfoRecord::size));

    FUZZ_CHECK(record.fieldText(InfoRecord::productOffset, InfoRecord::productSize).size() <=
          InfoRecord::productSize);
    const QByteArray folder = record.fieldText(InfoRecord::folderOffset, InfoRecord::folderSize);
    FUZZ_CHECK(folder.size() <= InfoRecord::folderSize && !folder.contains('\0'));
    FUZZ_CHECK(record.memoFolder() == cp932::decode(folder));
    (void)record.version();
    (void)record.windowRect();

    // Storing what was read changes no setting (the folder has its own setter).
    // (Smooth scrolling is stored as 0 or 1, whatever non-zero value was read.)
    const Settings settings = record.toSettings();
    InfoRecord again = record;
    again.storeSettings(settings);
    Settings expected = settings;
    expected.smoothScroll = settings.smoothScroll != 0 ? 1 : 0;
    FUZZ_CHECK(again.toSettings() == expected);

    const WindowRect rect = record.windowRect();
    again.setWindowRect(rect);
    const WindowRect back = again.windowRect();
    FUZZ_CHECK(back.top == rect.top && back.left == rect.left && back.height == rect.height &&
          back.width == rect.width);

    // A folder that fits is stored and read back; one that does not leaves the field.
    const QString folderText = record.memoFolder();
    InfoRecord moved = record;
    const bool fits = memoFolderFits(folderText);
    FUZZ_CHECK(moved.setMemoFolder(folderText) == fits);
    if (!fits)
        FUZZ_CHECK(moved.toByteArray() == image);

    InfoRecord upgraded = record;
    upgraded.upgrade();
    FUZZ_CHECK(!upgraded.upgrade());
    FUZZ_CHECK(upgraded.version() == QLatin1String(versionText));
    return 0;
}
