/*
 * Turns a configured address into a bare scheme, host and port, and builds the list and home page
 * addresses on it. serverBase tries the environment variable first, then the build-time value;
 * both pass through serverBaseFrom, so any path, query or user info in them is dropped. withPath
 * then replaces the whole path of that base.
 */
#include "advert/advert_source.h"

#include <QtGlobal>

#ifndef PIRUPOMEMO_ADVERT_BASE
#  define PIRUPOMEMO_ADVERT_BASE "https://www.example.invalid"
#endif

namespace advert {

namespace {

QUrl withPath(const QUrl& base, const QString& path)
{
    QUrl url = base;
    url.setPath(path);
    return url;
}

} // namespace

QUrl serverBaseFrom(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    QUrl base;
    base.setScheme(scheme);
    base.setHost(url.host());
    base.setPort(url.port());
    return base;
}

QUrl serverBase()
{
    const QUrl fromEnvironment = serverBaseFrom(qEnvironmentVariable(baseEnvironmentVariable));
    if (fromEnvironment.isValid())
        return fromEnvironment;
    // When the built-in address is unusable too, the result is an invalid URL.
    return serverBaseFrom(QString::fromUtf8(PIRUPOMEMO_ADVERT_BASE));
}

QUrl listUrl(const QUrl& base)
{
    return withPath(base, QStringLiteral("/pirupomemo/pirupomemoadd/pirupo.add"));
}

QUrl homePageUrl(const QUrl& base)
{
    return withPath(base, QStringLiteral("/pirupomemo"));
}

QUrl fallbackPageUrl(const QUrl& base)
{
    return withPath(base, QStringLiteral("/pirupomemo/"));
}

} // namespace advert
