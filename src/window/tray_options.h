#pragma once
// The tray icon with its menu (including a tray that comes up after the
// program, as a panel starting late at log-on), and the topmost option.

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace window {

class TrayOptions final : public QObject {
    Q_OBJECT
public:
    // `available`: tests run without a tray host; null asks the system.
    TrayOptions(QWidget* window, bool (*available)());
    ~TrayOptions() override;

    bool available() const;
    bool iconVisible() const;
    // On: shows the icon now, or as soon as a tray comes up.
    void setIcon(bool on);
    void setAlwaysOnTop(bool on);

Q_SIGNALS:
    void openRequested();
    void exitRequested();
    // The icon was clicked.
    void activated();

private:
    QMenu* menu();

    QWidget* window_;
    bool (*available_)();
    bool wanted_ = false;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QTimer* trayWatch_ = nullptr;   // waits for a tray that is not there yet
    QMenu* popMenu_ = nullptr;
};

} // namespace window
