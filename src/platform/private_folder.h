#pragma once
// Folders that only the running user can enter, for things another local user
// must not be able to pre-create or replace (the single-instance lock and socket).

#include <QString>

namespace platform {

// True when `path` is a directory itself (not a link to one), owned by this
// user, that nobody else may read, write or enter.
bool isPrivateFolder(const QString& path);

// The runtime folder when it is private; otherwise a private folder made (or
// re-used) under the cache home, then under the config home. Empty when none
// can be had. No trailing separator.
QString privateRuntimeFolder();

} // namespace platform
