#pragma once
// Tells when a top-level widget's first paint is over, its flush to the screen
// included, with the process's peak memory at that moment. The paint and the
// flush both happen inside the delivery of the event that syncs the backing
// store (the window's Expose or an UpdateRequest); that event is delivered
// from here, so the message follows once all of it has returned. Used by the
// start-up benchmark on both of its sides, so both are timed alike.

#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace window {

class FirstPaintLog final : public QObject {
public:
    FirstPaintLog(QWidget* window, const QLoggingCategory& category)
        : QObject(window), widget_(window), category_(category)
    {
        window->installEventFilter(this);
        watchHandle();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == widget_ && type == QEvent::Paint) {
            painted_ = true;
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
        if (painted_)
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
        qCInfo(category_, "painted, peak %lld kB", peakKilobytes());
        deleteLater();
    }

    // VmHWM of this process; 0 where /proc says nothing.
    static long long peakKilobytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        return 0;
    }

    QWidget* widget_;
    QPointer<QWindow> handle_;
    const QLoggingCategory& category_;
    bool painted_ = false;
    bool delivering_ = false;
};

} // namespace window
