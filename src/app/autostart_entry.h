#pragma once
#include <QByteArray>
#include <QString>

namespace app {

// The per-user log-on entry (XDG autostart). The desktop's own startup
// settings switch it too: they turn it off with "Hidden=true" (or GNOME's
// "X-GNOME-Autostart-enabled=false") or delete it. So the entry is what the
// log-on box shows, and it is written or removed only when the user moves the
// box away from what it showed (and at the first run, the default being on).

// "<configHome>/autostart/pirupomemo.desktop"; `configHome` without a final "/".
QString autostartEntryPath(const QString& configHome);

// The entry for `program` (an absolute path), which it runs with "startup".
// Empty when there is no path or it cannot go into an entry (a line break).
QByteArray autostartEntryText(const QString& program);

enum class LogOnEntry {
    Absent,    // none (never written, or deleted by the user)
    On,        // present and not turned off
    TurnedOff, // present, turned off by the desktop, or unreadable
};

// The state of the entry at `entryPath`.
LogOnEntry readLogOnEntry(const QString& entryPath);

// Follows the user's choice on the log-on box, which showed `shown`: when
// `wanted` differs, writes the entry (a fresh one, also over one turned off)
// or removes it; when it does not, leaves the entry as the desktop has it.
// Returns what the box stands for from now on: `wanted`, or `shown` when the
// file system refused (the next save tries again).
bool followLogOnChoice(bool shown, bool wanted, const QString& entryPath, const QString& program);

// Writes (when `wanted`) or removes the entry at `entryPath`. An entry that
// already reads right is left untouched. False when the file system refused.
bool syncAutostartEntry(bool wanted, const QString& entryPath, const QString& program);

// The same for the running program and the current user's config folder.
bool syncLogOnStart(bool wanted);

// What the log-on box shows for the current user: whether the entry is on;
// `stored` when there is no config folder to look in.
bool logOnStartShown(bool stored);
// followLogOnChoice() for the running program and the current user.
bool followLogOnStart(bool shown, bool wanted);

} // namespace app
