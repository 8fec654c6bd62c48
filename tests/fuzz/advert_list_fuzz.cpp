// Feeds arbitrary bytes to the advert list reader and checks what must hold
// for any input: no crash, entries within capacity, extracted pieces taken
// from the input, only web addresses offered for opening.
#include "advert/advert_list.h"

#include <cstdint>
#include <cstdlib>

using namespace advert;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray text = receivedText(raw);
    check(text.size() <= raw.size() && !text.contains('\0'));

    for (const char* name : {"itv", "num", "add", "url"}) {
        QByteArray content;
        const QByteArray rest = ExtractTag(content, raw, name);
        check(raw.endsWith(rest));
        check(content.isEmpty() || raw.contains(content));
        check(content.size() + rest.size() <= raw.size());
    }
    (void)toInt32(raw);

    const DownloadResult result = parseAdvertList(text);
    check(result.count >= 0 && result.count <= maxEntries);
    if (result.kind == DownloadResult::Kind::List)
        check(result.entries.size() == static_cast<size_t>(result.count));

    AdvertList list;
    applyResult(list, result);
    applyResult(list, fallbackResult(QUrl(QStringLiteral("https://maker.test/pirupomemo/"))));
    applyResult(list, result);
    for (int step = 0; step < 3; ++step) {
        const AdvertEntry& shown = rotate(list);
        check(list.index >= 1 && list.index <= maxEntries);
        if (const std::optional<QUrl> url = urlToOpen(shown.url))
            check(url->scheme() == QLatin1String("http") || url->scheme() == QLatin1String("https"));
    }
    return 0;
}
