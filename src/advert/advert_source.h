#pragma once
// Where the advert list and the product home page live. The server is set at
// build time (CMake cache variable PIRUPOMEMO_ADVERT_BASE) and the environment
// variable of the same name overrides it at run time.

#include <QString>
#include <QUrl>

namespace advert {

constexpr const char* baseEnvironmentVariable = "PIRUPOMEMO_ADVERT_BASE";

// Scheme, host and port of `text` when it is an http or https address with a
// host; an invalid URL otherwise.
QUrl serverBaseFrom(const QString& text);

// The environment's server when it names a usable one, else the built-in one.
QUrl serverBase();

QUrl listUrl(const QUrl& base);          // the advert list "pirupo.add"
QUrl homePageUrl(const QUrl& base);      // the product home page, no trailing "/"
QUrl fallbackPageUrl(const QUrl& base);  // the product home page with a trailing "/"

} // namespace advert
