#pragma once
// The settings panel that lies over the main window: the controls only, placed
// as on the form. The window puts a SettingsPanelState on it and reads it back
// on OK; the panel itself applies nothing.

#include "app/settings_panel_state.h"

#include <QFrame>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeView;

class SettingsPanel final : public QFrame {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent);

    void showState(const SettingsPanelState& s);
    SettingsPanelState state() const;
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

private:
    void buildControls();
    void fillVolumeList();
    int volumeIndexFor(const QString& path);
    void showVolume(int index);
    void showWantedFolder();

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
    QTreeView* dirList_ = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;

    // The folder given to setFolder(); it stays the answer until the user
    // picks another, while the tree loads, sorts and re-reads its rows.
    QString wantedFolder_;
    // Current-index changes made by this class or by the model, not the user.
    bool settingCurrent_ = false;
    bool modelRemoving_ = false;
};
