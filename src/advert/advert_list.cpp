/*
 * Parses the advert list, downloaded as CP932 text with pseudo-XML tags, and keeps the banner's
 * rotation state. Tags are matched only where a character starts, so tag bytes inside a two-byte
 * character are skipped. Each extract yields an element's bytes plus the text after its closing
 * tag. parseAdvertList reads itv, then num, then the add and url groups into a DownloadResult
 * whose kind says how far it got. applyResult copies that into the AdvertList, numbering entries
 * from 1, and rotate with nextIndex steps through them.
 */
#include "advert/advert_list.h"

#include "platform/cp932.h"

#include <algorithm>

namespace advert {

namespace {

bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // These are the CP932 lead bytes; any other byte is taken here as a one-byte character.
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

// Offset of the first occurrence of `tag` that starts a character, or -1.
// A lead byte takes the byte after it along, whatever that byte is.
qsizetype findOnCharacter(QByteArrayView text, QByteArrayView tag)
{
    qsizetype boundary = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype hit = text.indexOf(tag, from);
        if (hit < 0)
            return -1;
        // boundary only moves forward, since each later hit lies further on. A lead byte just
        // before a hit carries boundary past it, which rejects that hit: with bytes 82 3C and tag
        // "<" at offset 1, boundary goes from 0 to 2, and the search resumes at 2.
        while (boundary < hit)
            boundary += isLeadByte(text[boundary]) ? 2 : 1;
        if (boundary == hit)
            return hit;
        from = hit + 1;
    }
}

// Substring from the 1-based `start`, `count` bytes, clamped to the text.
QByteArrayView copyClamped(QByteArrayView s, qsizetype start, qsizetype count)
{
    // A start below 1 counts as 1, and count is trimmed so the slice never runs past the end.
    start = std::max<qsizetype>(start, 1);
    if (start > s.size() || count <= 0)
        return {};
    return s.sliced(start - 1, std::min(count, s.size() - start + 1));
}

struct Extracted {
    bool found = false;      // an opening tag was there
    QByteArrayView content;
    QByteArrayView rest;
};

Extracted extract(QByteArrayView text, QByteArrayView open, QByteArrayView close)
{
    // Positions are made 1-based so that a missing tag (-1) becomes 0.
    const qsizetype a = findOnCharacter(text, open) + 1;
    if (a == 0)
        return {false, {}, text};
    // The closing tag is searched from the start of the text, not from after the opening tag.
    const qsizetype b = findOnCharacter(text, close) + 1;
    // Two bytes after the closing tag are the line break.
    return {true, copyClamped(text, a + open.size(), b - a - open.size()),
            copyClamped(text, b + close.size() + 2, text.size())};
}

int digitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // Letters pass only for base 16; for base 10, 'a' gives 10, which is not below the base, so
    // the result is -1.
    return v < base ? v : -1;
}

// Fills entry texts or URLs from the successive elements named by the tags.
template <typename Field>
void readElements(QByteArrayView text, QByteArrayView open, QByteArrayView close,
                  std::vector<AdvertEntry>& entries, Field field)
{
    for (AdvertEntry& entry : entries) {
        const Extracted e = extract(text, open, close);
        if (!e.found)
            break;   // every further element would be empty as well
        // The element's bytes are decoded from CP932 into the entry field named by the member
        // pointer.
        entry.*field = cp932::decode(e.content.toByteArray());
        // The search continues after this element, so the Nth element fills the Nth entry.
        text = e.rest;
    }
}

} // namespace

QByteArray ExtractTag(QByteArray& content, const QByteArray& text, const QByteArray& name)
{
    const QByteArray open = '<' + name + '>';
    const QByteArray close = "</" + name + '>';
    const Extracted e = extract(text, open, close);
    // Without the opening tag, content is emptied and the whole text is returned as the rest.
    if (!e.found) {
        content.clear();
        return text;
    }
    content = e.content.toByteArray();
    return e.rest.toByteArray();
}

std::optional<std::int32_t> toInt32(QByteArrayView s)
{
    // Only leading spaces are skipped; a trailing space or any other stray byte makes the text
    // invalid.
    qsizetype i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i == s.size())
        return std::nullopt;
    int base = 10;
    bool negative = false;
    // '$', 'x' or '0x' select hex, and then no sign is allowed; a sign applies only to decimal.
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        base = 16;
        ++i;
    } else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (s[i] == '-' || s[i] == '+') {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    // The magnitude may reach 2^31 only when negative, so "-2147483648" is accepted while
    // "2147483648" and "$80000000" are rejected. Checking after each digit keeps the int64 from
    // overflowing.
    const std::int64_t limit = negative ? std::int64_t(1) << 31 : (std::int64_t(1) << 31) - 1;
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = digitValue(s[i], base);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

QByteArray receivedText(const QByteArray& raw)
{
    QByteArray out;
    out.reserve(raw.size());
    const QByteArrayView all(raw);
    // Each readBlockSize chunk is cut at its first NUL. Bytes after a NUL within that block are
    // dropped, while the next block is still appended.
    for (qsizetype offset = 0; offset < all.size(); offset += readBlockSize) {
        QByteArrayView block = all.sliced(offset, std::min<qsizetype>(readBlockSize, all.size() - offset));
        const qsizetype zero = block.indexOf('\0');
        if (zero >= 0)
            block = block.first(zero);
        out.append(block);
    }
    return out;
}

DownloadResult parseAdvertList(const QByteArray& text)
{
    DownloadResult result;
    const std::optional<std::int32_t> interval = toInt32(extract(text, "<itv>", "</itv>").content);
    // No readable interval gives Nothing; a bad count still keeps the interval as IntervalOnly.
    if (!interval)
        return result;
    result.kind = DownloadResult::Kind::IntervalOnly;
    result.interval = *interval;

    const std::optional<std::int32_t> count = toInt32(extract(text, "<num>", "</num>").content);
    if (!count)
        return result;
    result.kind = DownloadResult::Kind::List;
    // The count is clamped to 0..maxEntries before sizing entries, so -5 gives no entries.
    result.count = std::clamp<std::int32_t>(*count, 0, maxEntries);
    result.entries.resize(static_cast<size_t>(result.count));
    // Each name is searched from the beginning, so groups may come in any order.
    readElements(text, "<add>", "</add>", result.entries, &AdvertEntry::text);
    readElements(text, "<url>", "</url>", result.entries, &AdvertEntry::url);
    return result;
}

DownloadResult fallbackResult(const QUrl& fallbackUrl)
{
    DownloadResult result;
    result.kind = DownloadResult::Kind::Fallback;
    result.interval = fallbackInterval;
    result.count = 0;
    // The fallback URL goes in the single entry, with no text.
    result.entries.push_back(AdvertEntry{QString(), fallbackUrl.toString()});
    return result;
}

void applyResult(AdvertList& list, const DownloadResult& result)
{
    switch (result.kind) {
    case DownloadResult::Kind::Nothing:
        return;
    case DownloadResult::Kind::IntervalOnly:
        list.interval = result.interval;
        return;
    case DownloadResult::Kind::List: {
        list.interval = result.interval;
        list.count = std::clamp(result.count, 0, maxEntries);
        // If the result holds fewer entries than the count, the slots past them keep their old
        // contents.
        const size_t n = std::min(static_cast<size_t>(list.count), result.entries.size());
        for (size_t i = 0; i < n; ++i)
            list.entries[i + 1] = result.entries[i];
        list.ready = true;
        return;
    }
    case DownloadResult::Kind::Fallback:
        list.interval = result.interval;
        list.count = 0;
        list.entries[1] = result.entries.empty() ? AdvertEntry{} : result.entries.front();
        // A fallback disables the banner without setting ready, so rotation stays idle.
        list.bannerEnabled = false;
        return;
    }
}

int nextIndex(int index, int count)
{
    const int next = index + 1;
    // The index wraps to 1 past the count or maxEntries, or from below 1. Index 3 with count 3
    // gives 1, and count 0 always gives 1.
    return next > count || next < 1 || next > maxEntries ? 1 : next;
}

const AdvertEntry& rotate(AdvertList& list)
{
    list.index = nextIndex(list.index, list.count);
    return list.current();
}

std::optional<QUrl> urlToOpen(const QString& url)
{
    if (url.isEmpty())
        return std::nullopt;
    const QUrl parsed(url, QUrl::StrictMode);
    // Only absolute http or https addresses with a host are opened; anything else yields none.
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return parsed;
}

} // namespace advert
