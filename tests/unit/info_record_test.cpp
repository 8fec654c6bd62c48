// The 936-byte settings image and the info.dat file.

#include "app/info_record.h"
#include "support/faulty_file_ops.h"
#include "support/pipe_guard.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <tuple>
#include <utility>

using app::FontSizeList;
using app::InfoRecord;
using app::Settings;
using app::SettingsFileResult;
using app::WindowRect;
using app::loadSettingsFile;
using app::memoFolderFits;
using app::memoFolderNamedIn;
using app::memoFolderOf;
using app::saveSettingsFile;
using platform::FileOpError;

namespace {

constexpr int imageSize = 936;

// "ぴるぽメモ Ⅲ" in CP932.
const QByteArray productBytes("\x82\xd2\x82\xe9\x82\xdb\x83\x81\x83\x82\x20\x87\x56");
// A folder with double-byte characters, and its CP932 bytes.
const QString sampleFolder = QString::fromUtf16(u"/home/user/メモ/");
const QByteArray sampleFolderBytes("/home/user/\x83\x81\x83\x82/");

// Builds the four little-endian bytes of v, lowest byte first; for example, le32(500) gives F4 01
// 00 00, since 500 is 0x1F4.
QByteArray le32(std::uint32_t v)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i, v >>= 8)
        b.append(static_cast<char>(v & 0xFFu));
    return b;
}

// Overwrites the bytes in place with bytes of the same length, so the image keeps its size. For
// example, the 936 bytes of a full image stay 936.
void put(QByteArray& image, int offset, const QByteArray& bytes)
{
    image.replace(offset, bytes.size(), bytes);
}

// A fixed seed makes every random image repeatable, so a failure shows the same bytes on every
// run. Different seeds give the tests different images.
QByteArray randomBytes(int size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = static_cast<char>(byte(gen));
    return b;
}

// A random image whose version field starts with `version` and its zero.
QByteArray randomImage(unsigned seed, const QByteArray& version = QByteArray("3.22\0", 5))
{
    // Only as many bytes as `version` holds are written at 20. The rest of the 16-byte version
    // field keeps random bytes, which reading must ignore after the zero.
    QByteArray image = randomBytes(imageSize, seed);
    put(image, 20, version);
    return image;
}

QByteArray bytesOf(const InfoRecord& r) { return r.toByteArray(); }

InfoRecord recordOf(const QByteArray& image)
{
    // A default record is read over by the image; the test at 701 shows that overlay keeps
    // whatever the image does not reach.
    InfoRecord r;
    r.overlay(image);
    return r;
}

class SettingsFile : public testing::Test {
protected:
    // Each test gets a fresh temporary folder, so info.dat never carries over from one test to the
    // next.
    QTemporaryDir dir;
    QString file() const { return dir.path() + QStringLiteral("/info.dat"); }
};

TEST_F(SettingsFile, MissingFileIsCreatedWithTheDefaultImage)
{
    // Every byte the default image does not set stays zero. This includes the reserved range
    // 308..407 and everything from 436 to the end.
    QByteArray expected(imageSize, '\0');
    // The product name is written with its terminating zero, inside the 20 bytes before the
    // version field.
    put(expected, 0, productBytes + '\0');
    put(expected, 20, QByteArray("3.22\0", 5));
    // The three 32-bit integers at 36, 40 and 44, read later as sheet count, sort order and smooth
    // scroll, all default to 1.
    put(expected, 36, le32(1));
    put(expected, 40, le32(1));
    put(expected, 44, le32(1));
    put(expected, 48, sampleFolderBytes + '\0');
    // The font size defaults to 9; the single byte at 412 is the tray flag, on by default.
    put(expected, 408, le32(9));
    put(expected, 412, QByteArray("\x01", 1));
    put(expected, 416, le32(0));
    put(expected, 420, le32(0));
    // The window rectangle holds top, left, height and width at 416, 420, 424 and 428; here that
    // is 0, 0, 500 and 480.
    put(expected, 424, le32(500));
    put(expected, 428, le32(480));
    // The four flags at 432..435 are, in order, IME auto-on, always-on-top, delete-to-recycle-bin
    // and auto-start.
    put(expected, 432, QByteArray("\x00\x00\x01\x01", 4));

    InfoRecord record;
    ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Created);
    EXPECT_EQ(readFile(file()), expected);
    EXPECT_EQ(bytesOf(record), expected);

    Settings defaults;
    defaults.memoFolder = sampleFolder;
    EXPECT_EQ(record.toSettings(), defaults);
    const WindowRect rect = record.windowRect();
    EXPECT_EQ(std::tuple(rect.top, rect.left, rect.height, rect.width), std::tuple(0, 0, 500, 480));

    InfoRecord again;
    // A second load finds the current version and returns Ok with no rewrite, and the bytes are
    // unchanged.
    EXPECT_EQ(loadSettingsFile(file(), sampleFolder, again), SettingsFileResult::Ok);
    EXPECT_EQ(bytesOf(again), expected);
}

struct VersionCase {
    const char* name;
    QByteArray field;   // the 16 bytes of the version field
    bool upgrades;
};

class SettingsFileVersion : public SettingsFile, public testing::WithParamInterface<VersionCase> {};

// An upgrade touches exactly the version text and the four newer flags; every
// other byte, random here, comes back as it was.
TEST_P(SettingsFileVersion, OtherVersionIsUpgradedInPlaceAndNothingElseChanges)
{
    const VersionCase& c = GetParam();
    ASSERT_EQ(c.field.size(), 16);
    // Seed 7 gives every version case the same random surroundings, so only the 16 version bytes
    // differ between cases.
    const QByteArray original = randomImage(7, c.field);
    writeFile(file(), original);

    QByteArray expected = original;
    // An upgrade writes five bytes, "3.22" and its zero, so bytes 25..35 keep their old values. It
    // also sets the four flags to 0, 0, 1, 1.
    if (c.upgrades) {
        put(expected, 20, QByteArray("3.22\0", 5));
        put(expected, 432, QByteArray("\x00\x00\x01\x01", 4));
    }

    InfoRecord record;
    EXPECT_EQ(loadSettingsFile(file(), sampleFolder, record),
              c.upgrades ? SettingsFileResult::Upgraded : SettingsFileResult::Ok);
    EXPECT_EQ(readFile(file()), expected);
    EXPECT_EQ(bytesOf(record), expected);
}

QByteArray versionField(const QByteArray& text, char filler)
{
    // Pads the text with the filler until it is 16 bytes long; the ASSERT in the test catches a
    // text that is already longer.
    QByteArray f = text;
    while (f.size() < 16)
        f.append(filler);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFileVersion,
    testing::Values(
        VersionCase{"older", versionField(QByteArray("3.1\0", 4), '\0'), true},
        VersionCase{"older_with_junk_after_zero", versionField(QByteArray("3.2\0", 4), 'q'), true},
        VersionCase{"empty", versionField(QByteArray(), '\0'), true},
        VersionCase{"longer_text", versionField(QByteArray("3.220\0", 6), '\0'), true},
        VersionCase{"no_zero_in_field", versionField(QByteArray("3.22"), '7'), true},
        VersionCase{"current", versionField(QByteArray("3.22\0", 5), '\0'), false},
        // What follows the zero is not part of the text.
        VersionCase{"current_with_junk_after_zero", versionField(QByteArray("3.22\0", 5), 'x'),
                    false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SettingsFile, EmptyFileIsUpgradedAndEveryMissingFieldReadsZero)
{
    // An empty file has an empty version, so it is upgraded. The rewrite yields a full 936-byte
    // image that is zero except for the version and the flags.
    writeFile(file(), QByteArray());
    InfoRecord record;
    ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Upgraded);

    QByteArray expected(imageSize, '\0');
    put(expected, 20, QByteArray("3.22\0", 5));
    put(expected, 432, QByteArray("\x00\x00\x01\x01", 4));
    EXPECT_EQ(readFile(file()), expected);

    const Settings s = record.toSettings();
    EXPECT_EQ(s.sheetCount, 0);
    EXPECT_EQ(s.sortOrder, 0);
    EXPECT_EQ(s.smoothScroll, 0);
    EXPECT_TRUE(s.memoFolder.isEmpty());
    EXPECT_EQ(s.fontSize, 0);
    EXPECT_FALSE(s.trayResident);
    EXPECT_FALSE(s.imeAutoOn);
    EXPECT_FALSE(s.alwaysOnTop);
    // These two read true only because the upgrade set the flags at 434 and 435 to 1.
    EXPECT_TRUE(s.deleteToRecycleBin);
    EXPECT_TRUE(s.autoStart);
    EXPECT_EQ(record.windowRect().height, 0);
}

class ShortCurrentFile : public SettingsFile, public testing::WithParamInterface<int> {};

// A current-version file that ends early is taken as it is: the fields it lacks
// read 0 (the flags too) and it is not rewritten.
TEST_P(ShortCurrentFile, MissingFieldsReadZeroAndTheFileIsLeftAlone)
{
    const int length = GetParam();
    // Seed 11 keeps the "3.22" version, so every length from 25 up covers the version text and its
    // zero, and the file counts as current.
    const QByteArray original = randomImage(11).left(length);
    writeFile(file(), original);

    InfoRecord record;
    ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Ok);
    EXPECT_EQ(readFile(file()), original);
    // The record is padded with zeros to 936 bytes; the file on disk keeps its short length.
    EXPECT_EQ(bytesOf(record), original + QByteArray(imageSize - length, '\0'));
    const Settings s = record.toSettings();
    const std::array<std::pair<int, bool>, 4> flags{{{432, s.imeAutoOn},
                                                     {433, s.alwaysOnTop},
                                                     {434, s.deleteToRecycleBin},
                                                     {435, s.autoStart}}};
    for (const auto& [offset, on] : flags) {
        // Flags the file reaches hold random bytes and are not checked; only the ones past its end
        // must read off.
        if (offset >= length) {
            EXPECT_FALSE(on) << "flag at " << offset;
        }
    }
}

// The lengths fall on field edges: 25 just after the version's zero, 36 before the first integer,
// 412 before the tray flag, 432 before the flags, and 435 missing only auto-start.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortCurrentFile, testing::Values(25, 36, 300, 412, 432, 435));

// The image kept in memory is read over, not replaced: what a short file does
// not reach keeps the value the record held.
TEST_F(SettingsFile, ShortFileIsReadOverTheRecordItIsGiven)
{
    // `held` stands for the record's earlier contents; the file covers only its first 300 bytes.
    const QByteArray held = randomImage(17);
    const QByteArray original = randomImage(18).left(300);
    writeFile(file(), original);

    InfoRecord record = recordOf(held);
    ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Ok);
    // The first 300 bytes come from the file and bytes 300..935 from the held image.
    EXPECT_EQ(bytesOf(record), original + held.mid(300));
}

TEST_F(SettingsFile, LongerFileIsReadOnlyUpTo936Bytes)
{
    // A 1236-byte file of the current version: the record takes the first 936 bytes, and the file
    // is left as it is.
    const QByteArray original = randomImage(13) + randomBytes(300, 14);
    writeFile(file(), original);

    InfoRecord record;
    ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Ok);
    EXPECT_EQ(bytesOf(record), original.left(imageSize));
    EXPECT_EQ(readFile(file()), original);
}

TEST_F(SettingsFile, LongerFileOfAnotherVersionIsRewrittenAt936Bytes)
{
    // The "3.0" version forces a rewrite, and the rewrite keeps only the first 936 bytes, dropping
    // the 300 extra.
    const QByteArray original = randomImage(15, QByteArray("3.0\0", 4)) + randomBytes(300, 16);
    writeFile(file(), original);

    InfoRecord record;
    ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Upgraded);
    QByteArray expected = original.left(imageSize);
    put(expected, 20, QByteArray("3.22\0", 5));
    put(expected, 432, QByteArray("\x00\x00\x01\x01", 4));
    EXPECT_EQ(readFile(file()), expected);
}

// The guess made before the settings are loaded names the folder loading
// would, and writes nothing.
TEST_F(SettingsFile, TheFolderGuessNamesTheFolderLoadingWouldAndWritesNothing)
{
    // The 'ë' here is the character the case name says CP932 cannot spell; the stored field for
    // this case holds '?' in its place.
    const QString accented = QString::fromUtf16(u"/home/zoë/Documents/pirupomemo/");
    struct Case {
        const char* what;
        QString defaultFolder;
        std::optional<QByteArray> stored;   // the file's folder field; none: no file
    };
    const Case cases[] = {
        {"no settings file", sampleFolder, std::nullopt},
        {"another folder", sampleFolder, QByteArray("/srv/memos")},
        {"the default folder", sampleFolder, sampleFolderBytes},
        {"a default CP932 cannot spell", accented, QByteArray("/home/zo?/Documents/pirupomemo/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from no file; the "no settings file" case relies on this after earlier
        // cases have written one.
        QFile::remove(file());
        if (c.stored) {
            QByteArray image = randomImage(21);
            // The folder text is zero-filled to the field's full size, so it ends at its zero; the
            // image's random bytes elsewhere stay.
            QByteArray field(InfoRecord::folderSize, '\0');
            field.replace(0, c.stored->size(), *c.stored);
            put(image, InfoRecord::folderOffset, field);
            writeFile(file(), image);
        }
        InfoRecord loaded;
        const QString guess = memoFolderNamedIn(file(), c.defaultFolder);
        // Taking the guess must not create or remove the settings file.
        EXPECT_EQ(QFile::exists(file()), c.stored.has_value());
        // Loading may create or upgrade the file here; only ReadFailed would leave nothing to
        // compare against.
        ASSERT_NE(loadSettingsFile(file(), c.defaultFolder, loaded), SettingsFileResult::ReadFailed);
        EXPECT_EQ(guess, memoFolderOf(loaded, c.defaultFolder));
    }
    // Spelled out once, so the comparison above cannot agree on a wrong folder.
    EXPECT_EQ(memoFolderNamedIn(file(), accented), accented);
    // leftJustified pads with zero bytes to the whole folder field, giving "/srv/memos" followed
    // by zeros.
    const QByteArray other = QByteArray("/srv/memos").leftJustified(InfoRecord::folderSize, '\0');
    QByteArray image = randomImage(22);
    put(image, InfoRecord::folderOffset, other);
    writeFile(file(), image);
    // The stored folder has no trailing separator, and the guess adds one, as setMemoFolder does
    // in the test at 834.
    EXPECT_EQ(memoFolderNamedIn(file(), sampleFolder), QStringLiteral("/srv/memos/"));
}

// Hand-made bytes pin the byte order, the sign and "any non-zero byte is on".
TEST(InfoRecordFields, ReadsLittleEndianSignedIntegersAndAnyNonZeroFlagAsOn)
{
    QByteArray image(imageSize, '\0');
    // 04 03 02 01 read little-endian is 0x01020304; ff ff ff ff is -1; 00 00 00 80 is INT32_MIN,
    // which shows the value is signed.
    put(image, 36, QByteArray("\x04\x03\x02\x01", 4));
    put(image, 40, QByteArray("\xff\xff\xff\xff", 4));
    put(image, 44, QByteArray("\x00\x00\x00\x80", 4));
    // Bytes after the folder's zero belong to no text and must not reach memoFolder.
    put(image, 48, sampleFolderBytes + '\0' + "left over after the zero");
    put(image, 408, QByteArray("\x0e\x00\x00\x00", 4));
    // A tray byte of 2, not 1, still reads as on.
    put(image, 412, QByteArray("\x02", 1));
    // 10 27 is 10000 and fe ff ff ff is -2; 2c 01 is 300; 00 00 01 00 is 65536.
    put(image, 416, QByteArray("\x10\x27\x00\x00", 4));
    put(image, 420, QByteArray("\xfe\xff\xff\xff", 4));
    put(image, 424, QByteArray("\x2c\x01\x00\x00", 4));
    put(image, 428, QByteArray("\x00\x00\x01\x00", 4));
    // The flags 0x80, 0, 0xff, 0 read as on, off, on, off.
    put(image, 432, QByteArray("\x80\x00\xff\x00", 4));
    const InfoRecord record = recordOf(image);

    const Settings s = record.toSettings();
    EXPECT_EQ(s.sheetCount, 0x01020304);
    EXPECT_EQ(s.sortOrder, -1);
    EXPECT_EQ(s.smoothScroll, INT32_MIN);
    EXPECT_EQ(s.memoFolder, sampleFolder);
    EXPECT_EQ(s.fontSize, 14);
    EXPECT_TRUE(s.trayResident);
    EXPECT_TRUE(s.imeAutoOn);
    EXPECT_FALSE(s.alwaysOnTop);
    EXPECT_TRUE(s.deleteToRecycleBin);
    EXPECT_FALSE(s.autoStart);
    const WindowRect r = record.windowRect();
    EXPECT_EQ(std::tuple(r.top, r.left, r.height, r.width), std::tuple(10000, -2, 300, 65536));

    InfoRecord written;
    // Writing the same values back must reproduce the hand-made bytes at 36..47 and 416..431.
    written.setInt32At(36, 0x01020304);
    written.setInt32At(40, -1);
    written.setInt32At(44, INT32_MIN);
    written.setWindowRect(r);
    EXPECT_EQ(bytesOf(written).mid(36, 12), image.mid(36, 12));
    EXPECT_EQ(bytesOf(written).mid(416, 16), image.mid(416, 16));
}

// A damaged file whose text fields have no zero is read to the field's end
// and not a byte further.
TEST(InfoRecordFields, TextWithoutZeroEndsAtItsField)
{
    // Filling with 'Z' makes any read past a field's end show up as extra 'Z's.
    QByteArray image(imageSize, 'Z');
    QByteArray folder;
    // 260 letters cycling a..z fill the whole folder field and leave no zero.
    for (int i = 0; i < 260; ++i)
        folder.append(static_cast<char>('a' + i % 26));
    put(image, 48, folder);
    // Sixteen characters fill the version field with no zero either.
    put(image, 20, QByteArray("3.22.3.22.3.22.3"));
    const InfoRecord record = recordOf(image);

    EXPECT_EQ(record.fieldText(48, 260), folder);
    // Plain ASCII reads the same in CP932 as in Latin-1, so both spellings agree.
    EXPECT_EQ(record.memoFolder(), QString::fromLatin1(folder));
    EXPECT_EQ(record.version(), QStringLiteral("3.22.3.22.3.22.3"));
}

TEST(InfoRecordFields, AFolderWithoutItsSeparatorGetsOne)
{
    InfoRecord record = InfoRecord::defaults(QStringLiteral("/x/"));
    // "/" already ends with the separator and must not become "//".
    for (const char* folder : {"/home/u/memo", "/home/u/memo/", "/"}) {
        ASSERT_TRUE(record.setMemoFolder(QString::fromLatin1(folder)));
        const QString expected = QString::fromLatin1(folder).endsWith('/')
                                     ? QString::fromLatin1(folder)
                                     : QString::fromLatin1(folder) + '/';
        EXPECT_EQ(record.toSettings().memoFolder, expected) << folder;
    }
}

struct StoreCase {
    const char* name;
    Settings settings;
    // Expected bytes at 36, 40, 44, 408 and the flags at 412 and 432..435.
    QByteArray ints;
    char tray;
    QByteArray flags;
};

Settings makeSettings(std::int32_t sheets, std::int32_t sort, std::int32_t smooth, std::int32_t font,
                      bool tray, bool ime, bool top, bool trash, bool autorun)
{
    Settings s;
    s.sheetCount = sheets;
    s.sortOrder = sort;
    s.smoothScroll = smooth;
    s.fontSize = font;
    s.trayResident = tray;
    s.imeAutoOn = ime;
    s.alwaysOnTop = top;
    s.deleteToRecycleBin = trash;
    s.autoStart = autorun;
    // This folder must never reach the image; WritesExactlyItsFields expects the folder bytes
    // unchanged.
    s.memoFolder = QStringLiteral("/never/stored/by/storeSettings/");
    return s;
}

class StoreSettings : public testing::TestWithParam<StoreCase> {};

// Only the fields of the settings change; the folder, the window rectangle,
// the reserved, padding and unused bytes keep the image's bytes.
TEST_P(StoreSettings, WritesExactlyItsFields)
{
    const StoreCase& c = GetParam();
    const QByteArray original = randomImage(21);
    InfoRecord record = recordOf(original);
    record.storeSettings(c.settings);

    QByteArray expected = original;
    put(expected, 36, c.ints.mid(0, 12));
    put(expected, 408, c.ints.mid(12, 4));
    put(expected, 412, QByteArray(1, c.tray));
    put(expected, 432, c.flags);
    EXPECT_EQ(bytesOf(record), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreSettings,
    testing::Values(
        StoreCase{"mixed", makeSettings(3, 2, 1, 14, false, true, true, false, true),
                  le32(3) + le32(2) + le32(1) + le32(14), '\x00', QByteArray("\x01\x01\x00\x01", 4)},
        // sheetCount and sortOrder go out as they are, out of range or not;
        // smoothScroll is normalised to 0/1.
        StoreCase{"raw_counts_smooth_normalised", makeSettings(0, -5, 7, 0, true, false, false, true, false),
                  le32(0) + le32(0xFFFFFFFBu) + le32(1) + le32(0), '\x01',
                  QByteArray("\x00\x00\x01\x00", 4)},
        StoreCase{"negative_smooth", makeSettings(9, 1, -1, 20, true, true, true, true, true),
                  le32(9) + le32(1) + le32(1) + le32(20), '\x01', QByteArray("\x01\x01\x01\x01", 4)},
        StoreCase{"smooth_off", makeSettings(1, 1, 0, 6, false, false, false, false, false),
                  le32(1) + le32(1) + le32(0) + le32(6), '\x00', QByteArray("\x00\x00\x00\x00", 4)}),
    [](const auto& test) { return std::string(test.param.name); });

struct FolderCase {
    const char* name;
    QString folder;
    QByteArray bytes;   // CP932 bytes when it fits
    bool fits;
};

class MemoFolderField : public testing::TestWithParam<FolderCase> {};

TEST_P(MemoFolderField, FolderIsWrittenWithZeroFillOrRefusedWhole)
{
    const FolderCase& c = GetParam();
    // A fit writes the CP932 bytes and zero-fills the rest of the 260-byte field. A refusal leaves
    // all 936 bytes as they were.
    const QByteArray original = randomImage(31);
    InfoRecord record = recordOf(original);

    EXPECT_EQ(memoFolderFits(c.folder), c.fits);
    ASSERT_EQ(record.setMemoFolder(c.folder), c.fits);
    QByteArray expected = original;
    if (c.fits) {
        put(expected, 48, c.bytes + QByteArray(260 - c.bytes.size(), '\0'));
        EXPECT_EQ(record.memoFolder(), c.folder);
    }
    EXPECT_EQ(bytesOf(record), expected);
}

QString repeat(const char16_t* s, int n) { return QString::fromUtf16(s).repeated(n); }

INSTANTIATE_TEST_SUITE_P(
    Table, MemoFolderField,
    testing::Values(
        FolderCase{"sample", sampleFolder, sampleFolderBytes, true},
        FolderCase{"empty", QString(), QByteArray(), true},
        FolderCase{"ascii_259", QString(259, 'a'), QByteArray(259, 'a'), true},
        FolderCase{"ascii_260", QString(260, 'a'), {}, false},
        FolderCase{"double_byte_259", repeat(u"メ", 129) + '/',
                   QByteArray("\x83\x81").repeated(129) + '/', true},
        FolderCase{"double_byte_260", repeat(u"メ", 130), {}, false},
        FolderCase{"double_byte_261", repeat(u"メ", 130) + '/', {}, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SettingsFile, UntouchedBytesSurviveRepeatedSaves)
{
    const QByteArray original = randomImage(41);
    writeFile(file(), original);

    // Each round loads, changes every settable field, saves and reloads, checking that the bytes
    // no field owns survive each save.
    for (int round = 0; round < 3; ++round) {
        InfoRecord record;
        ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Ok);
        // FontSizeList is indexed 0..2 here, so it must hold at least three entries.
        const Settings s = makeSettings(round + 1, 2 - round % 2, round % 2, FontSizeList[round],
                                        round == 1, round == 0, round == 2, round != 1, round != 0);
        record.storeSettings(s);
        ASSERT_TRUE(record.setMemoFolder(QStringLiteral("/memo/%1/").arg(round)));
        record.setWindowRect({round, -round, 300 + round, 400 + round});
        ASSERT_EQ(saveSettingsFile(file(), record), SettingsFileResult::Ok);

        const QByteArray saved = readFile(file());
        ASSERT_EQ(saved.size(), imageSize);
        EXPECT_EQ(saved.left(20), original.left(20)) << "product name, round " << round;
        // The version tail starts at 25, after "3.22" and its zero at 20..24.
        EXPECT_EQ(saved.mid(25, 11), original.mid(25, 11)) << "version tail, round " << round;
        EXPECT_EQ(saved.mid(308, 100), original.mid(308, 100)) << "reserved, round " << round;
        EXPECT_EQ(saved.mid(413, 3), original.mid(413, 3)) << "padding, round " << round;
        EXPECT_EQ(saved.mid(436), original.mid(436)) << "unused, round " << round;

        InfoRecord reread;
        ASSERT_EQ(loadSettingsFile(file(), sampleFolder, reread), SettingsFileResult::Ok);
        Settings expected = s;
        expected.memoFolder = QStringLiteral("/memo/%1/").arg(round);
        EXPECT_EQ(reread.toSettings(), expected);
        EXPECT_EQ(reread.windowRect().width, 400 + round);
    }
}

TEST_F(SettingsFile, FileThatCannotBeCreatedIsAWriteFailure)
{
    // The parent folders do not exist, and neither loading nor saving creates them.
    const QString missingParent = dir.path() + QStringLiteral("/no/such/folder/info.dat");
    InfoRecord record;
    EXPECT_EQ(loadSettingsFile(missingParent, sampleFolder, record), SettingsFileResult::WriteFailed);
    EXPECT_EQ(saveSettingsFile(missingParent, InfoRecord::defaults(sampleFolder)),
              SettingsFileResult::WriteFailed);
    EXPECT_FALSE(QFileInfo::exists(missingParent));
}

// A folder where the file should be: it exists but is no file.
TEST_F(SettingsFile, FolderInPlaceOfTheFileFailsToReadAndToWrite)
{
    // mkpath makes a folder named info.dat where the file would be.
    ASSERT_TRUE(QDir().mkpath(file()));
    InfoRecord record;
    EXPECT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::ReadFailed);
    EXPECT_EQ(saveSettingsFile(file(), InfoRecord::defaults(sampleFolder)),
              SettingsFileResult::WriteFailed);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

// The replacement fails at its last step: the old file must come through
// whole, and nothing is left beside it.
class UnreplaceableFile : public SettingsFile {
protected:
    FaultyFileOps failingRename()
    {
        FaultyFileOps ops;
        // The fifth file operation fails; the log check that follows confirms that the fifth
        // operation is the rename.
        ops.failCall(5, FileOpError::Io);   // create, write, sync, close, rename
        return ops;
    }
};

TEST_F(UnreplaceableFile, FailedUpgradeIsAWriteFailureAndKeepsTheOldFile)
{
    // A "3.1" version makes loading try an upgrade, which is what reaches the failing rename.
    const QByteArray original = randomImage(51, QByteArray("3.1\0", 4));
    writeFile(file(), original);
    InfoRecord record;
    FaultyFileOps ops = failingRename();
    EXPECT_EQ(loadSettingsFile(file(), sampleFolder, record, ops), SettingsFileResult::WriteFailed);
    EXPECT_EQ(ops.log().at(4), "rename");
    EXPECT_EQ(readFile(file()), original);
}

TEST_F(UnreplaceableFile, FailedSaveIsAWriteFailureAndKeepsTheOldFile)
{
    const QByteArray original = randomImage(52);
    writeFile(file(), original);
    InfoRecord record;
    ASSERT_EQ(loadSettingsFile(file(), sampleFolder, record), SettingsFileResult::Ok);
    record.storeSettings(makeSettings(3, 2, 0, 20, false, true, true, false, false));
    FaultyFileOps ops = failingRename();
    EXPECT_EQ(saveSettingsFile(file(), record, ops), SettingsFileResult::WriteFailed);
    EXPECT_EQ(readFile(file()), original);
    // Hidden entries are counted too, so a temporary file whose name starts with a dot would also
    // fail this check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left behind";
}

} // namespace

// A pipe under the file's name would hold start-up until someone writes to it.
TEST_F(SettingsFile, APipeInPlaceOfTheFileIsAReadFailureWithoutWaiting)
{
    ASSERT_TRUE(makePipe(file()));
    // Starting from Ok means a load that never ran cannot pass as ReadFailed.
    SettingsFileResult result = SettingsFileResult::Ok;
    InfoRecord record;
    // The result is captured inside the lambda so it can be checked after the helper returns.
    EXPECT_TRUE(returnsWithoutWaitingOn(file(), [&] {
        result = loadSettingsFile(file(), sampleFolder, record);
    }));
    EXPECT_EQ(result, SettingsFileResult::ReadFailed);
}
