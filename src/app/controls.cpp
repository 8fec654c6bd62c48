// The window's controls: building them, their fonts and captions, their places.
#include "app/Pmmain.h"

#include "app/form_font.h"
#include "app/info_record.h"
#include "app/messages.h"
#include "app/settings_panel.h"
#include "advert/advert_banner.h"
#include "output/Pmcamera.h"
#include "platform/single_instance.h"
#include "view/sheet_widgets.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

// Resources of a static library are registered by hand.
static void initResources()
{
    // The macro sits in this global-scope function because Q_INIT_RESOURCE cannot be used inside a
    // namespace.
    Q_INIT_RESOURCE(resources);
}

namespace {

// Object-name suffixes indexed by slot; the loops below reach them through slotIndex(k) for
// offsets -2 to 2, and the accessible sheet names further down follow the same order.
const char* const slotNames[slotCount] = {"M2", "M1", "0", "P1", "P2"};

// A picture at the sizes rendered for it (":/png/<name>-<size>.png"). Told it
// is PNG, the reader loads no image format plugin to guess with.
QIcon picture(const char* name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        // For name "camera" and sizes {16, 32} this reads ":/png/camera-16.png" and
        // ":/png/camera-32.png", one pixmap per size, so the icon can choose the nearer size when
        // drawn.
        QImageReader reader(QStringLiteral(":/png/%1-%2.png").arg(QLatin1String(name)).arg(size),
                            "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

// Flat buttons with a 16 and 32 pixel icon that never take keyboard focus, so clicking one leaves
// the focus in the sheet being edited.
QToolButton* makeToolButton(QWidget* parent, const char* name, const char* icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(picture(icon, {16, 32}));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfrmPirupoMemo::TfrmPirupoMemo(const MainWindowDeps& deps, QWidget* parent)
    : QWidget(parent), deps_(deps)
{
    // Must come before the first picture() call below, which reads the registered resources.
    initResources();
    setObjectName(QStringLiteral("frmPirupoMemo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(picture("pirupomemo", {16, 32, 48, 64}));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    setPalette(p);
    // Form bounds until the settings file gives a rectangle.
    move(495, 176);
    // The figures include the window frame, so the assumed frame extras are taken off for the
    // client size; frameWidth() adds the width back, giving 447 again.
    resize(447 - assumedFrameExtraWidth, 512 - assumedFrameExtraHeight);
    // The memo folder is listed meanwhile; FormCreate takes the listing over
    // when the settings name the same folder and nothing changed it since.
    prescan_.start(memoFolderNamedIn(deps_.folders.dataFolder + QStringLiteral("info.dat"),
                                     deps_.folders.defaultMemoFolder),
                   deps_.folders.dataFolder + QStringLiteral("created.idx"), stack_.memos(),
                   watch_.creationIndex());
    // Built after the prescan has been started with the folder named in info.dat, or the default
    // folder when the file names none.
    buildControls();
    // Installed on the whole application, so this window's event filter sees events meant for any
    // object; the destructor removes it first of all.
    qApp->installEventFilter(this);
}

TfrmPirupoMemo::~TfrmPirupoMemo()
{
    // Removed before anything else so no event reaches the filter while the window is being torn
    // down.
    qApp->removeEventFilter(this);
    // Children still send focus changes while the base class tears them down,
    // after this object's own members are gone.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // The tray icon is dropped while the window's members still exist.
    setTrayIcon(false);
}

void TfrmPirupoMemo::buildControls()
{
    // Shadows first, so every sheet paints over its own shadow.
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        auto* shape = new ShadowShape(this);
        shape->setObjectName(QStringLiteral("shpMemo") + QLatin1String(slotNames[s]));
        shp_[s] = shape;
        // The middle shadow takes no clicks; each neighbour's shadow forwards its offset k,
        // captured by value, to neighbourClicked().
        if (k != 0)
            connect(shape, &ShadowShape::pressed, this, [this, k] { neighbourClicked(k); });
    }
    // Sheets are made after all shadows and before the date labels, so among siblings each later
    // group lies above the earlier ones.
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        // Only offsets -1, 0 and 1 take typing; the outer sheets at -2 and 2 wire no text, focus
        // or refusal signals.
        const bool editable = k >= -1 && k <= 1;
        auto* edit = new SheetEdit(k, editable, this);
        edit->setObjectName(QStringLiteral("memMemo") + QLatin1String(slotNames[s]));
        edit->move(memoLeft, 0);
        mem_[s] = edit;
        if (k != 0)
            connect(edit, &SheetEdit::clicked, this, [this](int o) { neighbourClicked(o); });
        if (editable) {
            connect(edit, &QPlainTextEdit::textChanged, this, [this, k] { sheetTextChanged(k); });
            connect(edit, &SheetEdit::focusEntered, this, [this](int o) { sheetFocusIn(o); });
            connect(edit, &SheetEdit::focusLeft, this, [this](int o) { sheetFocusOut(o); });
            connect(edit, &SheetEdit::windowLeft, this, [this](int o) { sheetWindowLeft(o); });
            connect(edit, &SheetEdit::editRefused, this, [this](int o) { sheetEditRefused(o); });
        }
    }
    for (int k = -2; k <= 2; ++k) {
        const size_t s = static_cast<size_t>(slotIndex(k));
        auto* label = new QLabel(this);
        // Labels of the sheets before the current one, offsets -1 and -2, show the plain arrow
        // cursor.
        if (k < 0)
            label->setCursor(Qt::ArrowCursor);
        label->setObjectName(QStringLiteral("labDate") + QLatin1String(slotNames[s]));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // White text on a translucent background draws the date straight over whatever lies
        // beneath the label.
        label->setAttribute(Qt::WA_TranslucentBackground);
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(lp);
        labDate_[s] = label;
    }

    labPage_ = new QLabel(this);
    labPage_->setObjectName(QStringLiteral("labPage"));
    labPage_->setTextFormat(Qt::PlainText);
    labPage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pageColours = labPage_->palette(); // dark text on the fixed face, in any theme
    pageColours.setColor(QPalette::WindowText, Qt::black);
    labPage_->setPalette(pageColours);

    btnCamera_ = makeToolButton(this, "btnCamera", "camera");
    btnPrint_ = makeToolButton(this, "btnPrint", "print");
    btnDelete_ = makeToolButton(this, "btnDelete", "delete");
    // Only the size is set here; the x of these three buttons comes from frameWidth() minus 80 in
    // setUpFontsAndCaptions() and resizeEvent(), which keep their y.
    for (QToolButton* b : {btnCamera_, btnPrint_, btnDelete_}) {
        b->resize(sheetButtonWidth, sheetButtonHeight);
        b->setIconSize(QSize(16, 16));
    }
    connect(btnDelete_, &QToolButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnPrint_, &QToolButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnCamera_, &QToolButton::clicked, this, [this] { btnCameraClick(); });

    barPosi_ = new PageSlider(this);
    barPosi_->setObjectName(QStringLiteral("barPosi"));
    // A single page until the range is set elsewhere; ticks mark every page.
    barPosi_->setMinimum(1);
    barPosi_->setMaximum(1);
    barPosi_->setPageStep(10);
    barPosi_->setSingleStep(1);
    barPosi_->setTickPosition(QSlider::TicksBothSides);
    barPosi_->setTickInterval(1);
    // Minimum at the top; Down, Page Down and End move towards the newest memo.
    barPosi_->setInvertedAppearance(true);
    // Controls are inverted along with the appearance, so the keys move the handle the same way it
    // looks.
    barPosi_->setInvertedControls(true);
    // valueChanged also fires when code calls setValue, so barPosiChange() runs for programmatic
    // moves as well as for the user's.
    connect(barPosi_, &QSlider::valueChanged, this, [this] { barPosiChange(); });
    btnPrev_ = makeToolButton(this, "btnPrev", "up");
    btnNext_ = makeToolButton(this, "btnNext", "down");
    connect(btnPrev_, &QToolButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnNext_, &QToolButton::clicked, this, [this] { btnNextClick(); });

    edtSearch_ = new SearchBox(this);
    edtSearch_->setObjectName(QStringLiteral("edtSearch"));
    edtSearch_->setFocusPolicy(Qt::ClickFocus);   // reached by Ctrl+F, not by the focus keys
    btnSchPrev_ = makeToolButton(this, "btnSchPrev", "search_prev");
    btnSchNext_ = makeToolButton(this, "btnSchNext", "search_next");
    // Forward is +1 and backward -1; Return in the box searches forward like the next-search
    // button.
    connect(btnSchNext_, &QToolButton::clicked, this, [this] { searchMemos(+1); });
    connect(btnSchPrev_, &QToolButton::clicked, this, [this] { searchMemos(-1); });
    connect(edtSearch_, &QLineEdit::returnPressed, this, [this] { searchMemos(+1); });
    // The box is placed again on entering and leaving focus, so its place can follow whether it
    // has the focus.
    connect(edtSearch_, &SearchBox::focusEntered, this, [this] { placeSearchBox(); });
    connect(edtSearch_, &SearchBox::focusLeft, this, [this] { placeSearchBox(); });
    // Escape hands the focus back to the sheet in the current slot.
    connect(edtSearch_, &SearchBox::escapePressed, this,
            [this] { sheet(stack_.currentSlot())->setFocus(Qt::OtherFocusReason); });
    cmdSet_ = new QPushButton(this);
    cmdSet_->setObjectName(QStringLiteral("cmdSet"));
    cmdSet_->setFocusPolicy(Qt::NoFocus);

    pnlAdd_ = new QFrame(this);
    pnlAdd_->setObjectName(QStringLiteral("pnlAdd"));
    pnlAdd_->setAutoFillBackground(true);
    QPalette ap = pnlAdd_->palette();
    ap.setColor(QPalette::Window, QColor(85, 85, 85));
    pnlAdd_->setPalette(ap);
    // The whole panel shows the hand cursor; its label sits 2 pixels in and is later given an
    // underlined font.
    pnlAdd_->setCursor(Qt::PointingHandCursor);
    labAdd_ = new QLabel(pnlAdd_);
    labAdd_->setObjectName(QStringLiteral("labAdd"));
    labAdd_->setTextFormat(Qt::PlainText);
    QPalette lp = labAdd_->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    labAdd_->setPalette(lp);
    labAdd_->move(2, 0);

    // The focus keys move M1, 0, P1, then the slider; tabs inside sheets are text.
    setTabOrder(sheet(-1), sheet(0));
    setTabOrder(sheet(0), sheet(1));
    setTabOrder(sheet(1), barPosi_);

    // The settings panel starts at the home folder.
    panelState_.folder = QDir::homePath();
    connect(cmdSet_, &QPushButton::clicked, this, [this] { cmdSetClick(); });

    buildAdvert();

    timFileCheck_ = new QTimer(this);
    timFileCheck_->setObjectName(QStringLiteral("timFileCheck"));
    // Repeats every second; it is not started here.
    timFileCheck_->setInterval(1000);
    connect(timFileCheck_, &QTimer::timeout, this, [this] { timFileCheckTimer(); });
    // Typing keeps pushing the save back; a pause of this long writes the sheet.
    timIdleSave_ = new QTimer(this);
    timIdleSave_->setObjectName(QStringLiteral("timIdleSave"));
    timIdleSave_->setInterval(2000);
    // Single shot, so it fires once per pause and must be started again for the next one.
    timIdleSave_->setSingleShot(true);
    connect(timIdleSave_, &QTimer::timeout, this, [this] { timIdleSaveTimer(); });

    trayWatch_ = new QTimer(this);
    // Once a second, whenever a tray is available, the icon is shown or hidden to match
    // settings_.trayResident; the timer is not started here.
    trayWatch_->setInterval(1000);
    connect(trayWatch_, &QTimer::timeout, this, [this] {
        if (trayAvailable())
            setTrayIcon(settings_.trayResident);
    });

    filler_ = new SheetFiller(this);
    connect(filler_, &SheetFiller::filled, this, [this](int offset) { sheetFilled(offset); });

    popMenu_ = new QMenu(this);
    popMenu_->setObjectName(QStringLiteral("popMenu"));
    // Captions stay empty here; setUpFontsAndCaptions() finds both actions by these object names
    // and fills them in.
    QAction* open1 = popMenu_->addAction(QString());
    open1->setObjectName(QStringLiteral("Open1"));
    connect(open1, &QAction::triggered, this, [this] { bringToFront(); });
    QAction* close1 = popMenu_->addAction(QString());
    close1->setObjectName(QStringLiteral("Close1"));
    connect(close1, &QAction::triggered, this, [this] { Close1Click(); });
}

void TfrmPirupoMemo::setUpFontsAndCaptions()
{
    QFont sheetFont = formFont();
    // Setting the point size replaces the 12-pixel size formFont() gave, so the sheets use 9
    // points while the other controls keep 12 pixels.
    sheetFont.setPointSize(9);
    for (SheetEdit* m : mem_)
        m->setFont(sheetFont);
    const QFont small = formFont(12);
    for (QLabel* l : labDate_)
        l->setFont(small);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdSet_, btnPrev_, btnNext_, btnSchPrev_,
                                                      btnSchNext_, labPage_, edtSearch_})
        w->setFont(small);
    QFont underlined = small;
    underlined.setUnderline(true);
    labAdd_->setFont(underlined);

    cmdSet_->setText(QStringLiteral("設定"));
    cmdSet_->setToolTip(QStringLiteral("設定"));
    btnPrev_->setToolTip(QStringLiteral("前ページ"));
    btnNext_->setToolTip(QStringLiteral("次ページ"));
    btnSchPrev_->setToolTip(QStringLiteral("前検索(Shift+F3)"));
    btnSchNext_->setToolTip(QStringLiteral("次検索(F3)"));
    edtSearch_->setToolTip(QStringLiteral("検索(Ctrl+F)"));
    edtSearch_->setPlaceholderText(QStringLiteral("検索"));
    btnCamera_->setToolTip(QStringLiteral("zavev"));
    btnPrint_->setToolTip(QStringLiteral("印刷"));
    btnDelete_->setToolTip(QStringLiteral("削除"));
    // Screen readers name the controls that show only an icon, a sheet or a track.
    static const char* const sheetNames[slotCount] = {"前々のメモ", "前のメモ", "メモ", "次のメモ",
                                                      "次々のメモ"};
    // sheetNames follows the slot order of mem_, from two sheets back to two ahead.
    for (size_t s = 0; s < mem_.size(); ++s)
        mem_[s]->setAccessibleName(QString::fromUtf8(sheetNames[s]));
    btnPrev_->setAccessibleName(QStringLiteral("前ページ"));
    btnNext_->setAccessibleName(QStringLiteral("次ページ"));
    btnSchPrev_->setAccessibleName(QStringLiteral("前検索"));
    btnSchNext_->setAccessibleName(QStringLiteral("次検索"));
    btnCamera_->setAccessibleName(QStringLiteral("zavev"));
    btnPrint_->setAccessibleName(QStringLiteral("印刷"));
    btnDelete_->setAccessibleName(QStringLiteral("削除"));
    barPosi_->setAccessibleName(QStringLiteral("ページ"));
    edtSearch_->setAccessibleName(QStringLiteral("検索"));
    // Both actions were given these object names in buildControls(), so findChild finds them.
    popMenu_->findChild<QAction*>(QStringLiteral("Close1"))->setText(QStringLiteral("ぴるぽメモⅢの終了"));
    popMenu_->findChild<QAction*>(QStringLiteral("Open1"))->setText(QStringLiteral("ぴるぽメモⅢを開く"));
    // Actions are children of the menu, so the order of captions above is free.
    const int fw = frameWidth();
    // Only x changes: each button stands 80 pixels left of the frame's right edge, keeping its
    // current y.
    for (QToolButton* b : {btnPrint_, btnDelete_, btnCamera_})
        b->move(fw - 80, b->y());
}

int TfrmPirupoMemo::frameWidth() const
{
    // The client width plus the assumed frame extra; after the constructor's resize this gives
    // 447.
    return width() + assumedFrameExtraWidth;
}

void TfrmPirupoMemo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int fw = frameWidth();
    const int ch = height();
    // Everything is placed from the frame width and client height; at fw 447 the page label lands
    // at x 367 and the slider at x 394.
    labPage_->setGeometry(fw - 80, 112, 61, 12);
    for (QToolButton* b : {btnCamera_, btnPrint_, btnDelete_})
        b->move(fw - 80, b->y());
    // The slider runs from y 144 to ch - 44, so btnPrev (126 to 143) ends just above it and
    // btnNext starts at ch - 43, just below it.
    barPosi_->setGeometry(fw - 53, 144, 35, ch - 144 - 44);
    btnPrev_->setGeometry(fw - 46, 126, 21, 17);
    btnNext_->setGeometry(fw - 46, ch - 43, 21, 17);
    placeSearchBox();
    btnSchPrev_->setGeometry(fw - 79, 10, 21, 21);
    btnSchNext_->setGeometry(fw - 56, 10, 21, 21);
    cmdSet_->setGeometry(13, 10, 57, 22);
    // A 16-pixel strip along the bottom edge, 106 pixels short of the frame width; its label is 4
    // narrower, leaving 2 pixels on each side.
    pnlAdd_->setGeometry(14, ch - 16, fw - 106, 16);
    labAdd_->resize(pnlAdd_->width() - 4, 16);
    // The sheets are laid out after the fixed controls.
    layoutSheets();
}

Answer TfrmPirupoMemo::prompt(Prompt id, const QStringList& args)
{
    return ask(id, messageFor(id, args));
}

Answer TfrmPirupoMemo::ask(Prompt id, const PromptText& text)
{
    // The count stays above zero while the prompter's dialog waits, and rises again for each
    // question asked meanwhile.
    ++questionsOpen_;
    const Answer answer = deps_.prompter->ask(id, text);
    --questionsOpen_;
    return answer;
}

int TfrmPirupoMemo::sheetCount() const
{
    // Any stored count outside 1 to 3 is pulled in: 0 gives 1 sheet, 5 gives 3.
    return std::clamp(settings_.sheetCount, 1, 3);
}
