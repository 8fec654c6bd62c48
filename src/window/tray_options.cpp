#include "window/tray_options.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace window {

namespace {
const QString trayTip = QStringLiteral("ぴるぽメモ III");
} // namespace

TrayOptions::TrayOptions(QWidget* window, bool (*trayAvailable)())
    : QObject(window), window_(window), available_(trayAvailable)
{
    setObjectName(QStringLiteral("trayOptions"));
    trayWatch_ = new QTimer(this);
    trayWatch_->setInterval(1000);
    connect(trayWatch_, &QTimer::timeout, this, [this] {
        if (this->available())
            setIcon(wanted_);
    });
}

// Made with the icon: a window that never goes to the tray never needs it.
QMenu* TrayOptions::menu()
{
    if (popMenu_)
        return popMenu_;
    popMenu_ = new QMenu(window_);
    popMenu_->setObjectName(QStringLiteral("popMenu"));
    QAction* open1 = popMenu_->addAction(QStringLiteral("ぴるぽメモⅢを開く"));
    open1->setObjectName(QStringLiteral("Open1"));
    connect(open1, &QAction::triggered, this, &TrayOptions::openRequested);
    QAction* close1 = popMenu_->addAction(QStringLiteral("ぴるぽメモⅢの終了"));
    close1->setObjectName(QStringLiteral("Close1"));
    connect(close1, &QAction::triggered, this, &TrayOptions::exitRequested);
    return popMenu_;
}

TrayOptions::~TrayOptions()
{
    setIcon(false);
}

bool TrayOptions::available() const
{
    return available_ ? available_() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayOptions::iconVisible() const
{
    return trayIcon_ && trayIcon_->isVisible();
}

void TrayOptions::setIcon(bool on)
{
    wanted_ = on;
    if (!on) {
        trayWatch_->stop();
        if (trayIcon_) {
            trayIcon_->hide();
            delete trayIcon_;
            trayIcon_ = nullptr;
        }
        return;
    }
    if (trayIcon_)
        return;
    if (!available()) {
        // The desktop's panel may come up after us (at log-on, say): look again.
        trayWatch_->start();
        return;
    }
    trayWatch_->stop();
    trayIcon_ = new QSystemTrayIcon(window_->windowIcon(), this);
    trayIcon_->setObjectName(QStringLiteral("trayIcon"));
    trayIcon_->setToolTip(trayTip);
    trayIcon_->setContextMenu(menu());
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    Q_EMIT activated();
            });
    trayIcon_->show();
}

void TrayOptions::setAlwaysOnTop(bool on)
{
    if (window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    const Qt::WindowFlags flags = window_->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
    QWindow* w = window_->windowHandle();
    if (!w) {
        window_->setWindowFlags(flags);   // not made yet: nothing can move
        return;
    }
    // Tell the existing window: setWindowFlags would make it anew, and the
    // window manager would place it again (frame and all).
    window_->overrideWindowFlags(flags);
    w->setFlags(flags);
}

} // namespace window
