#pragma once
// Tells when a top-level widget's first paint is over, its flush to the screen
// included. The paint and the flush both happen inside the delivery of the
// event that syncs the backing store (the window's Expose or an UpdateRequest);
// that event is delivered from here, so the call follows once all of it has
// returned, before any other event. The start-up benchmark's log line comes
// from here on both of its sides, so both are timed alike.

#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

namespace window {

class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> painted)
        : QObject(window), widget_(window), painted_(std::move(painted))
    {
        window->installEventFilter(this);
        watchHandle();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == widget_ && type == QEvent::Paint) {
            paintSeen_ = true;
            return false;
        }
        if (watched == widget_ && (type == QEvent::WinIdChange || type == QEvent::Show))
            watchHandle();
        const bool syncs = type == QEvent::UpdateRequest ||
                           (type == QEvent::Expose && watched == handle_.data());
        if (!syncs || delivering_)
            return false;
        delivering_ = true;
        // QObject::event is public; the widget's and the window's overrides are not.
        static_cast<QObject*>(watched)->event(event);
        delivering_ = false;
        if (paintSeen_)
            done();
        return true;
    }

private:
    void watchHandle()
    {
        QWindow* handle = widget_->windowHandle();
        if (!handle || handle == handle_)
            return;
        handle_ = handle;
        handle->installEventFilter(this);
    }

    void done()
    {
        widget_->removeEventFilter(this);
        if (handle_)
            handle_->removeEventFilter(this);
        deleteLater();
        painted_();
    }

    QWidget* widget_;
    QPointer<QWindow> handle_;
    std::function<void()> painted_;
    bool paintSeen_ = false;
    bool delivering_ = false;
};

// VmHWM of this process; 0 where /proc says nothing.
inline long long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The start-up benchmark's line.
inline void logFirstPaint(const QLoggingCategory& category)
{
    qCInfo(category, "painted, peak %lld kB", peakKilobytes());
}

} // namespace window
