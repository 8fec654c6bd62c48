#pragma once
// The settings panel that lies over the main window: the controls only, placed
// as on the form. The window puts a SettingsPanelState on it and reads it back
// on OK; the panel itself applies nothing.

#include "app/settings_panel_state.h"

#include <QFrame>
#include <QString>
#include <QTreeView>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace window {

// The folder tree; it tells which moves of its current row the user made.
class FolderTree final : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;
    bool userMoving() const { return userMoving_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool userMoving_ = false;
};

class SettingsPanel final : public QFrame {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent);

    // What the window options can do on this desktop. A box for an option
    // that cannot work is disabled, unticked, and its hint says why; the
    // setting itself is kept as it was given (for another session).
    struct OptionLimits {
        bool topmostWorks = true;
        bool trayWorks = true;
    };
    void showLimits(const OptionLimits& limits);
    // The limits of the running session: no always-on-top on Wayland, no tray
    // where no tray host runs.
    static OptionLimits sessionLimits();

    void showState(const app::SettingsPanelState& s);
    app::SettingsPanelState state() const;
    void setInfoCaption(const QString& caption);

    // Points the volume list and the folder tree at `path`. selectedFolder()
    // gives it back at once, even while the tree is still loading it.
    void setFolder(const QString& path);
    // The chosen folder, absolute, without a trailing separator (a volume root
    // keeps its own, as in "/").
    QString selectedFolder() const;

Q_SIGNALS:
    void okClicked();
    void cancelClicked();
    void infoClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape cancels the panel, Enter accepts it (ＯＫ is the default button;
    // a button with the focus takes Enter for itself).
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillVolumeList();
    int volumeIndexFor(const QString& path);
    void showVolume(int index);
    void showWantedFolder();
    void takeUserPick();

    QLabel* labInfo_ = nullptr;
    QGroupBox* gbxSheetNum_ = nullptr;
    QButtonGroup* sheetGroup_ = nullptr;
    QRadioButton* rdoCreate_ = nullptr;
    QRadioButton* rdoUpdate_ = nullptr;
    QComboBox* cmbFontSize_ = nullptr;
    QCheckBox* chkSmooth_ = nullptr;
    QCheckBox* chkJochu_ = nullptr;
    QCheckBox* chkFepOn_ = nullptr;
    QCheckBox* chkTop_ = nullptr;
    QCheckBox* chkTrash_ = nullptr;
    QCheckBox* chkAutorun_ = nullptr;
    QComboBox* drvList_ = nullptr;
    FolderTree* dirList_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;

    OptionLimits limits_;
    // The settings behind boxes that are disabled by the limits.
    bool keptTopmost_ = false;
    bool keptTray_ = true;

    // The folder given to setFolder() or picked by the user: the answer until
    // another is given or picked, while the tree loads, sorts and re-reads its
    // rows, and when the folder itself goes away.
    QString wantedFolder_;
    // Whether the tree still has to bring wantedFolder_ into view.
    bool followWanted_ = false;
};

} // namespace window
