// The baseline of the start-up benchmark: a bare Qt window, Qt Widgets and Qt
// Network linked, showing the same sheet text at the same size as the program's
// first window, and saying when it first paints.
#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QWidget>

#include <cstdio>

namespace {
class FirstPaint final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::fprintf(stderr, "painted\n");
            std::fflush(stderr);
            watched->removeEventFilter(this);
        }
        return false;
    }
};
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Keeps Qt Network linked and loaded, as the program's advert download does.
    QNetworkAccessManager network;
    QString text;
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
    }
    QWidget window;
    window.resize(439, 485);
    for (int i = 0; i < 5; ++i) {
        auto* sheet = new QPlainTextEdit(&window);
        sheet->setGeometry(13, 10 + 90 * i, 342, i == 2 ? 383 : 40);
        sheet->setPlainText(text);
    }
    window.installEventFilter(new FirstPaint(&window));
    window.show();
    return QApplication::exec();
}
