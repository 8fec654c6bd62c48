/*
 * Builds icons from pixel data compiled into the program. picture() wraps a name and its rendered
 * sizes in a PictureEngine. For each request the engine picks a side, wraps the matching
 * pictureTable entry in a QImage and converts it to a pixmap once per side. It then caches the
 * scaled and mode-styled result per shown size and icon mode. makeToolButton gives the window's
 * flat buttons their 16 and 32 pixel pictures.
 */
#include "window/pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace window {

namespace {

// One pictureTable entry; pictureImage reads its pixels as premultiplied ARGB, four bytes per
// pixel, rows of `width` pixels.
struct PictureData {
    const char* name;
    int width;
    int height;
    const std::uint32_t* pixels;
};

#include "pictures.inc"

// The picture `name` at `side` pixels, drawn from the program's own memory.
QImage pictureImage(const QString& name, int side)
{
    // An entry matches on its width and name. The QImage reads the table's pixels in place rather
    // than copying them.
    for (const PictureData& p : pictureTable) {
        if (p.width == side && name == QLatin1String(p.name))
            return QImage(reinterpret_cast<const uchar*>(p.pixels), p.width, p.height,
                          p.width * 4, QImage::Format_ARGB32_Premultiplied);
    }
    // A null image when no entry has this name at this width; the pixmap made from it is null too,
    // and is cached like any other.
    return {};
}

// Makes each size only when something draws it: a button shows one size,
// and the window's icon goes to the display at most once.
class PictureEngine final : public QIconEngine {
public:
    // Sorted ascending so that sideFor can return the first side that is large enough.
    PictureEngine(QString name, std::vector<int> sizes) : name_(std::move(name)), sizes_(std::move(sizes))
    {
        std::sort(sizes_.begin(), sizes_.end());
    }

    // With sizes {16, 32}, a request for 24x24 picks side 32, shrinks it to 24x24 and caches the
    // result under key 24024 and the mode. The icon state plays no part in the result.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = sideFor(size);
        const QSize shown = QSize(side, side).scaled(size, Qt::KeepAspectRatio).boundedTo(QSize(side, side));
        // Width times 1000 plus height: 24x24 gives 24024, 16x16 gives 16016.
        const auto key = std::make_pair(shown.width() * 1000 + shown.height(), mode);
        if (const auto it = made_.find(key); it != made_.end())
            return it->second;
        QPixmap picture = decoded(side);
        if (!picture.isNull() && picture.size() != shown)
            picture = picture.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A pixmap for the Disabled or Selected mode goes through the application style, so these
        // icons look like ordinary pixmap icons in those modes.
        if (!picture.isNull() && (mode == QIcon::Disabled || mode == QIcon::Selected)) {
            // As a pixmap icon is drawn in those modes.
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        // Null pixmaps are cached as well, so a missing picture is not looked up again for the
        // same key.
        made_.emplace(key, picture);
        return picture;
    }

    // Matches pixmap() without drawing: sizes {16, 32} asked for 48x24 pick side 32, scaled into
    // 48x24 as 24x24.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = sideFor(size);
        return QSize(side, side).scaled(size, Qt::KeepAspectRatio).boundedTo(QSize(side, side));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // With a device ratio of 2, a 16x16 rect asks for a 32x32 pixmap, which is then tagged
        // with ratio 2 so that it fills the rect at full detail.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio()
                                              : qApp->devicePixelRatio();
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : sizes_)
            sizes << QSize(side, side);
        return sizes;
    }

    QIconEngine* clone() const override { return new PictureEngine(*this); }
    QString key() const override { return QStringLiteral("PictureEngine"); }
    bool isNull() override { return sizes_.empty(); }

private:
    // The smallest size as large as asked for, else the largest.
    int sideFor(const QSize& size) const
    {
        // Compares areas in 64 bits: 24x24 wants 576, so 16 (256) is skipped and 32 (1024) is
        // returned.
        const qint64 wanted = qint64(size.width()) * size.height();
        for (const int side : sizes_) {
            if (qint64(side) * side >= wanted)
                return side;
        }
        // Nothing large enough gives the largest side; no sizes at all give 0.
        return sizes_.empty() ? 0 : sizes_.back();
    }

    QPixmap decoded(int side)
    {
        // One conversion from the table per side, shared by every shown size and mode scaled from
        // it.
        if (const auto it = decoded_.find(side); it != decoded_.end())
            return it->second;
        const QPixmap picture = QPixmap::fromImage(pictureImage(name_, side));
        decoded_.emplace(side, picture);
        return picture;
    }

    QString name_;
    std::vector<int> sizes_;
    std::map<int, QPixmap> decoded_;
    std::map<std::pair<int, QIcon::Mode>, QPixmap> made_;
};

} // namespace

QIcon picture(const char* name, std::initializer_list<int> sizes)
{
    // The QIcon takes ownership of the engine and calls clone() when the icon is copied and
    // detached.
    return QIcon(new PictureEngine(QLatin1String(name), std::vector<int>(sizes)));
}

// A flat button that takes no keyboard focus, with its picture at 16 and 32 pixels.
QToolButton* makeToolButton(QWidget* parent, const char* name, const char* icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(picture(icon, {16, 32}));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace window
