#pragma once
#include <QDateTime>

namespace platform {

// The local wall clock, passed in so tests can name new memos deterministically.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime nowLocal() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime nowLocal() const override { return QDateTime::currentDateTime(); }
};

} // namespace platform
