// Reading a plain file on POSIX systems without ever waiting on a pipe.
#include "platform/regular_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

bool readRegularFile(const QString& path, QByteArray& out, qsizetype spare)
{
    // Non-blocking open: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor fd(::open(QFile::encodeName(path).constData(),
                               O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The size is a hint: the file may change while it is read.
    // At least one spare byte, so the read that reports the end needs no growth.
    qsizetype capacity = static_cast<qsizetype>(st.st_size) + std::max<qsizetype>(spare, 1);
    out.resize(0); // keeps a reused buffer's room without copying its old bytes
    out.resize(capacity);
    qsizetype size = 0;
    while (true) {
        if (size == capacity) {
            capacity *= 2;
            out.resize(capacity);
        }
        const ssize_t got = ::read(fd.get(), out.data() + size, static_cast<size_t>(capacity - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        if (got == 0)
            break;
        size += got;
    }
    out.truncate(size);
    out.reserve(size + spare);
    return true;
}
