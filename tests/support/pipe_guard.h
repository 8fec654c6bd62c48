#pragma once
// Runs a call that must not wait on a named pipe. Should it block opening or
// reading the pipe, the other end is opened and closed to set it free, and
// the call is reported as stuck instead of hanging the test run.

#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

inline bool makePipe(const QString& path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// True when `call` returned within `ms` without anyone opening `pipe`.
template <typename Call>
bool returnsWithoutWaitingOn(const QString& pipe, Call call, int ms = 3000)
{
    auto done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    done.get();
    return false;
}
