#pragma once
// The settings button and the panel it opens over the window: the panel's
// values until it is first built, applying what it shows, ＯＫ and 取消, and
// the window's controls locked while it is open.

#include "app/settings_panel_state.h"
#include "window/window_state.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QFont;
class QPushButton;
class QWidget;

namespace window {

class Pager;
class SearchBar;
class SettingsPanel;
class SheetColumn;
class TrayOptions;
class WatchRunner;

class SettingsHost final : public QObject {
    Q_OBJECT
public:
    struct Owners {
        SheetColumn* column;
        Pager* pager;
        WatchRunner* watcher;
        TrayOptions* tray;
        SearchBar* search;
    };
    SettingsHost(WindowState& state, Questions& questions, const Owners& owners, QWidget* window);

    QPushButton* button() const { return cmdSet_; }
    void setCaption(const QFont& font);
    // What the panel shows (or will show when first built).
    app::SettingsPanelState panelState() const;
    // Puts the settings in force on the window.
    void apply();
    // Shows the settings in the panel; false when the program must end (the
    // memo folder can neither be found nor made).
    bool toPanel();
    void open();

    // Writes the settings file; false when it could not be written.
    std::function<bool()> save;

Q_SIGNALS:
    // The settings could not be written or the memo folder made: the program
    // ends, saying so unless `said`.
    void failed(bool said);
    void closed();
    void infoClicked();

private:
    void ok();
    void cancel();
    void close();
    void lockMainControls(bool lock);
    SettingsPanel* panel();
    void showPanelState(const app::SettingsPanelState& state);

    WindowState& state_;
    Questions& questions_;
    Owners owners_;
    QWidget* window_;
    app::Settings savedSettings_;
    QPointer<QWidget> focusBeforePanel_;
    QPushButton* cmdSet_ = nullptr;
    // Built the first time it opens; until then its controls' values live here.
    SettingsPanel* pnlSet_ = nullptr;
    app::SettingsPanelState panelState_;
};

} // namespace window
