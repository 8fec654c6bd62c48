// Reading a plain file on POSIX systems without ever waiting on a pipe.
#include "platform/regular_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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

// Non-blocking open: opening a FIFO for reading would otherwise wait for a writer.
constexpr int readFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

bool isPlainFile(int fd, qsizetype& size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = static_cast<qsizetype>(st.st_size);
    return true;
}

// sizeHint: the size the file had when its folder was listed, or -1. A first
// read that returns exactly that many bytes, short of the room given, has read
// a plain file whole: the file's own size and type are then not asked for.
// A hint of 0 is not taken: a pipe would read as an empty file.
bool readOpenFile(int fd, QByteArray& out, qsizetype spare, qsizetype sizeHint)
{
    if (fd < 0)
        return false;
    bool checked = sizeHint <= 0;
    // The size is a hint: the file may change while it is read.
    qsizetype expected = sizeHint;
    if (checked && !isPlainFile(fd, expected))
        return false;
    // At least one spare byte, so the read that reports the end needs no growth.
    qsizetype capacity = expected + std::max<qsizetype>(spare, 1);
    out.resize(0); // keeps a reused buffer's room without copying its old bytes
    out.resize(capacity);
    qsizetype size = 0;
    // A read that stopped short of the room given, exactly at the size
    // expected, has met the file's end: no second read is needed to see it.
    // Any other count (a file grown or shrunk since) reads on.
    const auto atExpectedEnd = [&] { return size == expected && size < capacity; };
    while (true) {
        if (size == capacity) {
            capacity *= 2;
            out.resize(capacity);
        }
        const ssize_t got = ::read(fd, out.data() + size, static_cast<size_t>(capacity - size));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        size += got;
        if (!checked && !atExpectedEnd()) {
            // Not the listed file any more: make sure it is still a plain file
            // before reading on, and expect its present size.
            checked = true;
            if (!isPlainFile(fd, expected)) {
                out.clear();
                return false;
            }
        }
        if (atExpectedEnd() || got == 0)
            break;
    }
    out.truncate(size);
    out.reserve(size + spare);
    return true;
}

} // namespace

bool readRegularFile(const QString& path, QByteArray& out, qsizetype spare)
{
    const Descriptor fd(::open(QFile::encodeName(path).constData(), readFlags));
    return readOpenFile(fd.get(), out, spare, -1);
}

RegularFileReader::~RegularFileReader()
{
    if (folderHandle_ >= 0)
        ::close(static_cast<int>(folderHandle_));
}

bool RegularFileReader::read(const QString& path, QByteArray& out, qsizetype spare,
                             qsizetype sizeHint)
{
    // The name is short: look for its separator from the end.
    qsizetype slash = path.size() - 1;
    while (slash >= 0 && path.constData()[slash] != QLatin1Char('/'))
        --slash;
    const qsizetype nameLength = path.size() - slash - 1;
    if (slash <= 0 || nameLength <= 0 || nameLength > NAME_MAX)
        return readRegularFile(path, out, spare);
    const QStringView folder = QStringView(path).left(slash + 1);
    if (folderHandle_ < 0 || folder != folder_) {
        if (folderHandle_ >= 0)
            ::close(static_cast<int>(folderHandle_));
#ifdef O_PATH
        // Only a handle for looking names up: needs no read permission on the folder.
        constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
        constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
        folder_ = folder.toString();
        folderHandle_ = ::open(QFile::encodeName(folder_).constData(), folderFlags);
    }
    if (folderHandle_ < 0)
        return readRegularFile(path, out, spare);

    // Memo names are ASCII: encode them without an allocation.
    char name[NAME_MAX + 1];
    const QChar* chars = path.constData() + slash + 1;
    qsizetype i = 0;
    for (; i < nameLength && chars[i].unicode() < 0x80; ++i)
        name[i] = static_cast<char>(chars[i].unicode());
    if (i < nameLength) {
        const QByteArray encoded = QFile::encodeName(path.mid(slash + 1));
        const Descriptor fd(::openat(static_cast<int>(folderHandle_), encoded.constData(), readFlags));
        return readOpenFile(fd.get(), out, spare, sizeHint);
    }
    name[nameLength] = '\0';
    const Descriptor fd(::openat(static_cast<int>(folderHandle_), name, readFlags));
    return readOpenFile(fd.get(), out, spare, sizeHint);
}

} // namespace platform
