#include "window/pictures.h"

#include <QImageReader>
#include <QPixmap>
#include <QToolButton>

namespace window {

QIcon picture(const char* name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        // Told it is PNG, the reader loads no image format plugin to guess with.
        QImageReader reader(QStringLiteral(":/png/%1-%2.png").arg(QLatin1String(name)).arg(size),
                            "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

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
