#pragma once
#include <QByteArray>
#include <QString>

// The per-user log-on entry (XDG autostart): present while log-on start is on,
// gone while it is off. Only the user who ticks the option gets it.

// "<configHome>/autostart/pirupomemo.desktop"; `configHome` without a final "/".
QString autostartEntryPath(const QString& configHome);

// The entry for `program` (an absolute path), which it runs with "startup".
// Empty when there is no path or it cannot go into an entry (a line break).
QByteArray autostartEntryText(const QString& program);

// Writes (when `wanted`) or removes the entry at `entryPath`. An entry that
// already reads right is left untouched. False when the file system refused.
bool syncAutostartEntry(bool wanted, const QString& entryPath, const QString& program);

// The same for the running program and the current user's config folder.
bool syncLogOnStart(bool wanted);
