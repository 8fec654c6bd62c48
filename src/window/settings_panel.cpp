/*
 * Builds the settings panel's controls at fixed pixel positions, shows an app::SettingsPanelState
 * in them and reads it back, without applying any setting itself. The folder choice runs through a
 * volume combo box and a folder tree over a QFileSystemModel that loads on its own thread.
 * wantedFolder_ holds the chosen folder as a path, and followWanted_ says whether the tree should
 * still bring that folder into view. Tray and always-on-top boxes follow OptionLimits, and the
 * values they cannot show are kept in keptTray_ and keptTopmost_. Escape, Enter, the buttons and a
 * click on the info label become signals for the window.
 */
#include "window/settings_panel.h"

#include "window/form_font.h"
#include "app/window_options.h"
#include "platform/accessible_widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStorageInfo>
#include <QSystemTrayIcon>
#include <QTreeView>

#include <algorithm>
#include <initializer_list>

using app::SettingsPanelState;
using app::canKeepOnTop;
using app::topmostUnavailableHint;
using app::trayUnavailableHint;
using platform::makePressable;
using platform::setAccessibleRole;

namespace window {

namespace {

#ifdef Q_OS_WIN
// Folder paths are compared the way the platform's file system compares them: on Windows case does
// not matter, elsewhere it does.
constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif

// Role under which each volume entry keeps its cleaned root; addItem(text, root) stores its user
// data under Qt::UserRole.
constexpr int volumeRootRole = Qt::UserRole;

// Group boxes drawn the way the form has them: a thin frame starting half a
// text line down and the title sitting on its top edge. The platform styles
// put the frame below the title, which leaves no room in 13-pixel rows; their
// check marks are also a pixel taller than those rows.
const char* const panelStyle =
    "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 6px; padding: 0 1px; }"
    "QCheckBox::indicator, QRadioButton::indicator { width: 13px; height: 13px; }";

// Gives an absolute, '/'-separated path with no "." or ".." and no trailing separator, resolving
// relative paths against the current directory; for example "/home/a/./memo/../notes/" becomes
// "/home/a/notes". An empty path stays empty, so "no folder" is not turned into the current
// directory.
QString cleanFolder(const QString& path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir(QDir::fromNativeSeparators(path)).absolutePath());
}

// True for the root itself or anything inside it. The '/' added before the prefix test keeps
// "/data2" from counting as under "/data", and a root such as "/" that already ends in '/' is used
// as it is.
bool isUnder(const QString& path, const QString& root)
{
    if (path.compare(root, pathCase) == 0)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix, pathCase);
}

// Creates a W owned by parent, names it, and places it at rect in the parent's coordinates.
template <typename W>
W* place(QWidget* parent, const char* name, const QRect& rect)
{
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(rect);
    return w;
}

} // namespace

// The home folder is shown until the window hands over its own state with showState.
SettingsPanel::SettingsPanel(QWidget* parent) : QFrame(parent)
{
    buildControls();
    SettingsPanelState initial;
    initial.folder = QDir::homePath();
    showState(initial);
}

void SettingsPanel::buildControls()
{
    setObjectName(QStringLiteral("pnlSet"));
    setAccessibleName(QStringLiteral("設定"));
    setAccessibleRole(this, QAccessible::Pane);
    // All child geometry below is in pixels inside this 233×421 frame.
    setGeometry(40, 8, 233, 421);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // The face of a dialog, whatever colour the window underneath has.
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(face);
    // Without auto-fill the palette colour set just above would not be painted over the window
    // behind the panel.
    setAutoFillBackground(true);
    const QFont font = formFont();

    labInfo_ = place<QLabel>(this, "labInfo", {8, 8, 217, 13});
    labInfo_->setTextFormat(Qt::PlainText);
    labInfo_->setCursor(Qt::PointingHandCursor);
    labInfo_->setToolTip(QStringLiteral("ホームページへ"));
    labInfo_->setAutoFillBackground(true);
    QPalette orange = labInfo_->palette();
    orange.setColor(QPalette::Window, QColor(255, 128, 0));
    labInfo_->setPalette(orange);
    // eventFilter turns a left-button release over this label into infoClicked.
    labInfo_->installEventFilter(this);
    makePressable(labInfo_);

    gbxSheetNum_ = place<QGroupBox>(this, "gbxSheetNum", {12, 28, 101, 67});
    gbxSheetNum_->setTitle(QStringLiteral("表示枚数"));
    // The button ids 1 to 3 are the sheet counts that SettingsPanelState::sheetRadio holds.
    sheetGroup_ = new QButtonGroup(this);
    const char* const sheetNames[] = {"rdoNum1", "rdoNum2", "rdoNum3"};
    const QString sheetCaptions[] = {QStringLiteral("１枚"), QStringLiteral("２枚"),
                                     QStringLiteral("３枚")};
    for (int i = 0; i < 3; ++i) {
        // The rows are 16 pixels apart from y 15, so ids 1, 2 and 3 sit at y 15, 31 and 47.
        auto* r = place<QRadioButton>(gbxSheetNum_, sheetNames[i], {10, 15 + 16 * i, 81, 13});
        r->setText(sheetCaptions[i]);
        r->setFont(font);
        sheetGroup_->addButton(r, i + 1);
    }

    auto* gbxSort = place<QGroupBox>(this, "gbxSort", {120, 28, 97, 47});
    gbxSort->setTitle(QStringLiteral("ソート"));
    // The two sort radios have no button group; they are siblings in one box, so Qt's
    // auto-exclusivity keeps at most one of them ticked.
    rdoCreate_ = place<QRadioButton>(gbxSort, "rdoCreate", {10, 15, 81, 13});
    rdoCreate_->setText(QStringLiteral("作成日"));
    rdoUpdate_ = place<QRadioButton>(gbxSort, "rdoUpdate", {10, 30, 81, 13});
    rdoUpdate_->setText(QStringLiteral("更新日"));

    auto* gbxFontSize = place<QGroupBox>(this, "gbxFontSize", {120, 78, 97, 41});
    gbxFontSize->setTitle(QStringLiteral("フォントサイズ"));
    cmbFontSize_ = place<QComboBox>(gbxFontSize, "cmbFontSize", {10, 15, 77, 20});
    // Named by its group, not by the size it shows.
    cmbFontSize_->setAccessibleName(gbxFontSize->title());
    // The state stores the index, not the text, so this order defines fontIndex; index 2 (" 9") is
    // the fallback that showState uses.
    cmbFontSize_->addItems({QStringLiteral(" 6"), QStringLiteral(" 8"), QStringLiteral(" 9"),
                            QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
                            QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                            QStringLiteral("20")});

    // These check boxes sit on the panel itself rather than in a group box, one every 20 pixels.
    const auto check = [this](const char* name, const QRect& rect, const QString& caption) {
        auto* c = place<QCheckBox>(this, name, rect);
        c->setText(caption);
        return c;
    };
    chkSmooth_ = check("chkSmooth", {20, 104, 93, 13}, QStringLiteral("リアル表示"));
    chkJochu_ = check("chkJochu", {20, 124, 109, 13}, QStringLiteral("タスクバーに常駐"));
    chkFepOn_ = check("chkFepOn", {20, 144, 157, 13}, QStringLiteral("日本語入力を自動ON"));
    chkTop_ = check("chkTop", {20, 164, 157, 13}, QStringLiteral("常に手前に表示する"));
    chkTrash_ = check("chkTrash", {20, 184, 157, 13}, QStringLiteral("削除メモはゴミ箱に"));
    chkAutorun_ = check("chkAutorun", {20, 204, 157, 13}, QStringLiteral("Windowsと共に自動起動"));

    auto* gbxMemo = place<QGroupBox>(this, "gbxMemo", {12, 228, 205, 153});
    gbxMemo->setTitle(QStringLiteral("メモ格納フォルダ"));
    drvList_ = place<QComboBox>(gbxMemo, "drvList", {8, 16, 189, 18});
    dirList_ = place<FolderTree>(gbxMemo, "dirList", {8, 36, 185, 109});
    drvList_->setAccessibleName(QStringLiteral("ドライブ"));
    dirList_->setAccessibleName(gbxMemo->title());
    folders_ = new QFileSystemModel(this);
    // Only directories are listed, with drives at the top where the platform has them; "." and
    // ".." are left out so the tree cannot climb upward.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dirList_->setModel(folders_);
    dirList_->setHeaderHidden(true);
    dirList_->setIndentation(12);
    // Only the name column stays visible; the loop asks the model how many columns it has, so
    // every extra one is hidden.
    for (int column = 1; column < folders_->columnCount(); ++column)
        dirList_->setColumnHidden(column, true);
    dirList_->setSelectionMode(QAbstractItemView::SingleSelection);

    cmdOk_ = place<QPushButton>(this, "cmdOk", {80, 388, 65, 25});
    cmdOk_->setText(QStringLiteral("ＯＫ"));
    cmdOk_->setDefault(true);
    cmdOk_->setAutoDefault(true);
    cmdCancel_ = place<QPushButton>(this, "cmdCancel", {152, 388, 65, 25});
    cmdCancel_->setText(QStringLiteral("取消"));
    cmdCancel_->setAutoDefault(true);

    // Set on the panel, the sheet reaches every group box, check box and radio button inside it.
    setStyleSheet(QLatin1String(panelStyle));
    // The sheet-count radios already got the font in their loop; labInfo_ and cmbFontSize_ are not
    // listed and keep the font they inherit.
    for (QWidget* w : std::initializer_list<QWidget*>{
             cmdOk_, cmdCancel_, drvList_, dirList_, gbxSheetNum_, gbxSort, rdoCreate_,
             rdoUpdate_, gbxFontSize, chkSmooth_, gbxMemo, chkJochu_, chkFepOn_, chkTop_,
             chkTrash_, chkAutorun_})
        w->setFont(font);

    // The list is filled before its signal is connected, so the items added here call showVolume
    // for none of them.
    fillVolumeList();
    connect(drvList_, &QComboBox::currentIndexChanged, this, &SettingsPanel::showVolume);
    // Only the user's own moves choose a folder, and the choice is kept as a
    // path: the view moves its current row by itself when rows come and go
    // (onto a neighbour when the chosen folder disappears), which nobody chose.
    connect(dirList_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // userMoving() is true only while FolderTree runs its own mouse or key press handling.
        if (dirList_->userMoving())
            takeUserPick();
    });
    // We never collapse; the user did, so stop pulling the folder into view.
    connect(dirList_, &QTreeView::collapsed, this, [this] { followWanted_ = false; });
    // The model lists folders on its own thread: a folder may appear later,
    // an older listing of its parent may drop the node made for it, and rows
    // sorted in move it out of view. Look again after each listing and sort,
    // once the model has finished changing.
    connect(folders_, &QFileSystemModel::directoryLoaded, this, &SettingsPanel::showWantedFolder,
            Qt::QueuedConnection);
    // layoutChanged follows a sort, after which the wanted row may have moved out of view.
    connect(folders_, &QFileSystemModel::layoutChanged, this, &SettingsPanel::showWantedFolder,
            Qt::QueuedConnection);
    connect(cmdOk_, &QPushButton::clicked, this, &SettingsPanel::okClicked);
    connect(cmdCancel_, &QPushButton::clicked, this, &SettingsPanel::cancelClicked);
    // Called by hand because the connection was made after filling; index 0 is the file system
    // root.
    showVolume(drvList_->currentIndex());
    // limits_ still holds its defaults (both true) here, so the current ticks carry over into
    // keptTray_ and keptTopmost_.
    showLimits(sessionLimits());
}

// Asks canKeepOnTop about the platform plugin's name, and asks Qt whether a tray host runs; a
// QGuiApplication must exist.
SettingsPanel::OptionLimits SettingsPanel::sessionLimits()
{
    OptionLimits limits;
    limits.topmostWorks = canKeepOnTop(QGuiApplication::platformName());
    limits.trayWorks = QSystemTrayIcon::isSystemTrayAvailable();
    return limits;
}

void SettingsPanel::showLimits(const OptionLimits& limits)
{
    // These are read before limits_ changes. A box that works holds the real setting; a disabled
    // one is forced off, so its setting comes from the kept value. For example, with the tray
    // unavailable, keptTray_ true and the box unticked, new limits that allow the tray tick the
    // box again.
    const bool tray = limits_.trayWorks ? chkJochu_->isChecked() : keptTray_;
    const bool topmost = limits_.topmostWorks ? chkTop_->isChecked() : keptTopmost_;
    limits_ = limits;
    chkTop_->setEnabled(limits.topmostWorks);
    chkTop_->setToolTip(limits.topmostWorks ? QString() : topmostUnavailableHint());
    chkJochu_->setEnabled(limits.trayWorks);
    chkJochu_->setToolTip(limits.trayWorks ? QString() : trayUnavailableHint());
    keptTray_ = tray;
    keptTopmost_ = topmost;
    chkJochu_->setChecked(tray && limits.trayWorks);
    chkTop_->setChecked(topmost && limits.topmostWorks);
}

void SettingsPanel::keyPressEvent(QKeyEvent* event)
{
    // Ctrl, Alt or Meta send the key to QFrame, so Ctrl+Enter or Alt+Esc do not close the panel.
    // Shift and the keypad flag (which Enter on the keypad carries) do not block the shortcuts.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QFrame::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        Q_EMIT cancelClicked();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT okClicked();
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    // Only Escape and Enter reach this line; every other key went to the base class and was passed
    // on.
    event->accept();
}

void SettingsPanel::showEvent(QShowEvent* event)
{
    // After the base handler, OK takes the focus if the focus is outside the panel, or if nothing
    // has the focus, since isAncestorOf gives false for null.
    QFrame::showEvent(event);
    // The controls behind the panel are locked: the keyboard belongs in here.
    if (!isAncestorOf(QApplication::focusWidget()))
        cmdOk_->setFocus(Qt::OtherFocusReason);
}

void SettingsPanel::fillVolumeList()
{
    // The file system root and the cleaned home folder are always entries 0 and 1; a mounted
    // volume with the same root only gives them its name.
    QStringList roots{QDir::rootPath(), cleanFolder(QDir::homePath())};
    QStringList names{QString(), QString()};
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    // Sorted by root path, so the order does not depend on the mount table.
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
        return a.rootPath() < b.rootPath();
    });
    for (const QStorageInfo& v : volumes) {
        // Volumes that are invalid, not ready, or whose root is not a directory get no entry;
        // volumeIndexFor adds one later if a folder on such a volume is asked for.
        if (!v.isValid() || !v.isReady() || !QFileInfo(v.rootPath()).isDir())
            continue;
        const QString root = cleanFolder(v.rootPath());
        const qsizetype known = roots.indexOf(root);
        // A root that is already listed only lends its name, so each root appears once; if the
        // home folder is its own mount, entry 1 takes that volume's name.
        if (known >= 0) {
            names[known] = v.name();
            continue;
        }
        roots.append(root);
        names.append(v.name());
    }
    for (qsizetype i = 0; i < roots.size(); ++i) {
        // The shown text is the native root, followed by the name in brackets when there is one,
        // such as "/media/usb  [STICK]"; the item data keeps the cleaned '/' form for comparing.
        const QString text = names[i].isEmpty()
                                 ? QDir::toNativeSeparators(roots[i])
                                 : QStringLiteral("%1  [%2]").arg(QDir::toNativeSeparators(roots[i]),
                                                                  names[i]);
        drvList_->addItem(text, roots[i]);
    }
}

// The longest matching root wins, so a folder under home picks entry 1 rather than "/" at entry 0,
// and a nested mount wins over its parent. On a tie the earlier entry stays, because the length
// test is strict.
int SettingsPanel::volumeIndexFor(const QString& path)
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drvList_->count(); ++i) {
        const QString root = drvList_->itemData(i, volumeRootRole).toString();
        if (root.size() > bestLength && isUnder(path, root)) {
            best = i;
            bestLength = root.size();
        }
    }
    if (best >= 0)
        return best;
    // A volume mounted after the list was made, or a drive that was not ready.
    QString root = QStorageInfo(path).rootPath();
    // When QStorageInfo gives no root, the file system root from QDir is used; the new entry goes
    // at the end and its index is returned.
    if (root.isEmpty())
        root = QDir(path).rootPath();
    drvList_->addItem(QDir::toNativeSeparators(root), cleanFolder(root));
    return drvList_->count() - 1;
}

// Switching volumes makes the volume root the answer and stops following, so selectedFolder
// returns the root until the user picks a row. The tree is rooted at the volume with nothing
// selected.
void SettingsPanel::showVolume(int index)
{
    if (index < 0)
        return;
    const QString root = drvList_->itemData(index, volumeRootRole).toString();
    wantedFolder_ = root;
    followWanted_ = false;
    // This starts the model loading and watching the volume, and makes index(root) valid for the
    // line below.
    folders_->setRootPath(root);
    dirList_->setRootIndex(folders_->index(root));
    dirList_->selectionModel()->clear();
}

// The volume change comes first because it runs showVolume through the signal, which overwrites
// wantedFolder_ and followWanted_. They are set after it, and no signal fires when the index stays
// the same.
void SettingsPanel::setFolder(const QString& path)
{
    const QString folder = cleanFolder(path);
    if (!folder.isEmpty())
        drvList_->setCurrentIndex(volumeIndexFor(folder));
    dirList_->selectionModel()->clear();
    wantedFolder_ = folder;
    followWanted_ = true;
    // If the node does not exist yet, the queued directoryLoaded and layoutChanged calls try
    // again.
    showWantedFolder();
}

void SettingsPanel::showWantedFolder()
{
    // There is nothing to follow after the user picked a row or collapsed a branch, or after a
    // switch of volume.
    if (wantedFolder_.isEmpty() || !followWanted_)
        return;
    // The model makes the nodes down to an existing folder at once and lists
    // their siblings later; a folder that is not there gives no index yet.
    const QModelIndex index = folders_->index(wantedFolder_);
    // The volume root is the tree's root index, not a row, so it is never selected.
    if (!index.isValid() || index == dirList_->rootIndex())
        return;
    // This move comes from code, not from the user, so takeUserPick does not take it. Scrolling is
    // repeated each time because rows sorted in may have pushed the folder away.
    if (dirList_->currentIndex() != index)
        dirList_->setCurrentIndex(index);
    dirList_->scrollTo(index);
}

// The tree is consulted only when wantedFolder_ is empty, as after setFolder with an empty path;
// showVolume always sets a root.
QString SettingsPanel::selectedFolder() const
{
    if (!wantedFolder_.isEmpty())
        return wantedFolder_;
    const QModelIndex current = dirList_->currentIndex();
    const QString path = folders_->filePath(current.isValid() ? current : dirList_->rootIndex());
    return cleanFolder(path);
}

void SettingsPanel::showState(const SettingsPanelState& s)
{
    // The group stays exclusive for the user; only here may all three be clear.
    sheetGroup_->setExclusive(false);
    // With a sheetRadio outside 1 to 3 no id matches, all three stay clear, and state() then
    // reports 0.
    for (QAbstractButton* b : sheetGroup_->buttons())
        b->setChecked(sheetGroup_->id(b) == s.sheetRadio);
    sheetGroup_->setExclusive(true);
    (s.sortByCreation ? rdoCreate_ : rdoUpdate_)->setChecked(true);
    chkSmooth_->setChecked(s.smooth);
    // An index out of range, such as -1 or 10 with ten items, falls back to 2.
    cmbFontSize_->setCurrentIndex(s.fontIndex >= 0 && s.fontIndex < cmbFontSize_->count()
                                      ? s.fontIndex
                                      : 2);
    // The given values are stored even for boxes that work, so state() can return them for any box
    // the limits disable.
    keptTray_ = s.tray;
    keptTopmost_ = s.topmost;
    chkJochu_->setChecked(s.tray && limits_.trayWorks);
    chkFepOn_->setChecked(s.imeOn);
    chkTop_->setChecked(s.topmost && limits_.topmostWorks);
    chkTrash_->setChecked(s.trash);
    chkAutorun_->setChecked(s.autorun);
    // The folder comes last, because setFolder may switch the volume list and its tree.
    setFolder(s.folder);
}

SettingsPanelState SettingsPanel::state() const
{
    SettingsPanelState s;
    // checkedId() is -1 when no sheet radio is ticked, and that is reported as 0.
    s.sheetRadio = qMax(sheetGroup_->checkedId(), 0);
    s.sortByCreation = rdoCreate_->isChecked();
    s.smooth = chkSmooth_->isChecked();
    s.fontIndex = cmbFontSize_->currentIndex();
    // A disabled box reports the kept setting, not its forced-off tick.
    s.tray = limits_.trayWorks ? chkJochu_->isChecked() : keptTray_;
    s.imeOn = chkFepOn_->isChecked();
    s.topmost = limits_.topmostWorks ? chkTop_->isChecked() : keptTopmost_;
    s.trash = chkTrash_->isChecked();
    s.autorun = chkAutorun_->isChecked();
    s.folder = selectedFolder();
    return s;
}

void SettingsPanel::setInfoCaption(const QString& caption)
{
    labInfo_->setText(caption);
}

void FolderTree::mousePressEvent(QMouseEvent* event)
{
    // The flag is set only while the base handler runs; QTreeView moves the current row and emits
    // currentChanged inside it, and the rollback clears the flag on return.
    const QScopedValueRollback moving(userMoving_, true);
    QTreeView::mousePressEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent* event)
{
    const QScopedValueRollback moving(userMoving_, true);
    QTreeView::keyPressEvent(event);
}

// Takes the user's row as a path and stops following, so later loading and sorting do not pull the
// view back to an older choice.
void SettingsPanel::takeUserPick()
{
    const QModelIndex current = dirList_->currentIndex();
    // With no current row, the previous choice stands.
    if (!current.isValid())
        return;
    wantedFolder_ = cleanFolder(folders_->filePath(current));
    followWanted_ = false;
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release counts, and only inside the label's rect, so dragging off before letting go
    // emits nothing.
    if (watched == labInfo_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Like a button: the click counts where the press is let go over the label.
        if (mouse->button() == Qt::LeftButton && labInfo_->rect().contains(mouse->position().toPoint()))
            Q_EMIT infoClicked();
    }
    // The event is never swallowed here: it goes on to the label whether or not infoClicked was
    // emitted.
    return QFrame::eventFilter(watched, event);
}

} // namespace window
