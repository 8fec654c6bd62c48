#pragma once
// The advert list: its tagged CP932 text format, the list the banner rotates
// through, and what a click on an advert may open.

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace advert {

// Entries are numbered from 1; slot 0 is never used.
constexpr int maxEntries = 499;
constexpr int initialInterval = 1000;       // ms, before any list arrives
constexpr int fallbackInterval = 3600000;   // ms, after a failed download
// Received bytes are joined in blocks of this size; a zero byte ends its block.
constexpr int readBlockSize = 1024;

struct AdvertEntry {
    QString text;   // shown as plain text, never as rich text
    QString url;    // as received; see urlToOpen()
};

struct AdvertList {
    std::array<AdvertEntry, maxEntries + 1> entries;
    int count = 0;                     // entries announced by the last list, 0..maxEntries
    int interval = initialInterval;    // rotation period in ms; 0 or less stops the rotation
    int index = 1;                     // entry on the banner, 1..maxEntries
    bool ready = false;                // a list has arrived; never cleared
    bool bannerEnabled = true;         // false for the rest of the run after a failed download

    const AdvertEntry& current() const { return entries[static_cast<size_t>(index)]; }
};

// What one finished download changes, applied in one go on the thread that owns
// the list, so a list is never read half written.
struct DownloadResult {
    enum class Kind {
        Nothing,        // no usable interval: nothing changes
        IntervalOnly,   // interval read, count unusable: only the interval changes
        List,           // a complete list
        Fallback,       // the server could not be reached
    };
    Kind kind = Kind::Nothing;
    int interval = 0;
    int count = 0;                       // already cut to 0..maxEntries
    std::vector<AdvertEntry> entries;    // entries 1..count, in order
};

// Element extraction on CP932 bytes. Finds the first "<name>" and the first
// "</name>", both searched from the start of `text`, never matching from the
// second byte of a double-byte character. `content` gets the bytes between them
// (empty when the closing tag is missing or comes first); the return value is
// the text after the closing tag and the two line-break bytes that follow it,
// or `text` unchanged when there is no opening tag.
QByteArray ExtractTag(QByteArray& content, const QByteArray& text, const QByteArray& name);

// Integer content: leading spaces, then an optional sign and decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X". Nothing may follow the
// digits, and the value must fit 32 bits signed.
std::optional<std::int32_t> toInt32(QByteArrayView content);

// The body as the list parser sees it: the raw bytes in blocks of
// readBlockSize, each block cut at its first zero byte, joined.
QByteArray receivedText(const QByteArray& raw);

// Reads itv, num, then the add and url elements. Contents are taken verbatim
// and decoded from CP932. A list announcing more than maxEntries is cut.
DownloadResult parseAdvertList(const QByteArray& text);

// The result of a download that could not reach the server: one-hour period,
// no entries, entry 1 pointing at `fallbackUrl`, banner disabled.
DownloadResult fallbackResult(const QUrl& fallbackUrl);

// Writes a result into the list; `ready` is set last and only by a complete list.
void applyResult(AdvertList& list, const DownloadResult& result);

// The entry number that follows `index` for a list of `count` entries.
int nextIndex(int index, int count);

// Moves the banner to the next entry and returns it.
const AdvertEntry& rotate(AdvertList& list);

// The address a click may open: only absolute http and https URLs with a host.
std::optional<QUrl> urlToOpen(const QString& url);

} // namespace advert

Q_DECLARE_METATYPE(advert::DownloadResult)
