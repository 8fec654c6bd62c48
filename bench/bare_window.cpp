// The baseline of the start-up benchmark: a bare Qt window, Qt Widgets and Qt
// Network linked, showing what the program's first window shows and no more:
// five frameless sheets laid out and shown or hidden by the program's own
// rules for one sheet at the blank sheet (the blank sheet, the newest memo
// peeking in as a strip above it, two empty sheets, one hidden), in the form's
// font, at the program's client size and place; with a tray icon when asked.
//
//   bare_window MEMO_TEXT_FILE PAGE_COUNT X Y WIDTH HEIGHT [--tray]
//   bare_window --tray-available     says yes when a system tray is there
#include "platform/window_frame.h"
#include "view/sheet_layout.h"
#include "window/first_paint.h"
#include "window/form_font.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QWidget>

#include <array>
#include <cstdio>

using platform::assumedFrameExtraWidth;
using view::SheetLayout;
using view::SheetRect;
using view::SheetVisibility;
using view::Visibility;
using view::layoutSheets;
using view::sheetVisibility;
using view::slotCount;
using view::slotIndex;
using window::FirstPaintWatch;
using window::logFirstPaint;
using window::formFont;

namespace {
Q_LOGGING_CATEGORY(startupLog, "pirupomemo.startup", QtWarningMsg)
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--tray-available")) {
        std::puts(QSystemTrayIcon::isSystemTrayAvailable() ? "yes" : "no");
        return 0;
    }
    if (args.size() < 7) {
        std::fputs("usage: bare_window MEMO_TEXT_FILE PAGE_COUNT X Y WIDTH HEIGHT [--tray]\n", stderr);
        return 2;
    }
    // Keeps Qt Network linked and loaded, as the program's advert download does.
    QNetworkAccessManager network;
    QString text;
    QFile f(args[1]);
    if (f.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(f.readAll());
    const int pageCount = args[2].toInt();
    const int sheetCount = 1;
    const int position = pageCount;   // the blank sheet

    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    window.setPalette(p);
    window.move(args[3].toInt(), args[4].toInt());
    window.resize(args[5].toInt(), args[6].toInt());

    QFont font = formFont();
    font.setPointSize(9);
    const SheetLayout layout = layoutSheets(window.height(), window.width() + assumedFrameExtraWidth, sheetCount);
    const SheetVisibility visibility = sheetVisibility(sheetCount, pageCount, position);
    std::array<QPlainTextEdit*, slotCount> sheets{};
    for (int s = 0; s < slotCount; ++s) {
        auto* sheet = new QPlainTextEdit(&window);
        sheet->setFrameShape(QFrame::NoFrame);
        sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QPalette sp = sheet->palette();
        sp.setColor(QPalette::Base, Qt::white);
        sp.setColor(QPalette::Window, Qt::white);
        sp.setColor(QPalette::Text, Qt::black);
        sheet->setPalette(sp);
        sheet->setFont(font);
        const SheetRect& r = layout.slots[static_cast<size_t>(s)].memo;
        sheet->setGeometry(r.left, r.top, r.width, r.height);
        if (visibility.slot[static_cast<size_t>(s)] == Visibility::Hide)
            sheet->hide();
        sheets[static_cast<size_t>(s)] = sheet;
    }
    // The memo above the blank sheet is the newest; the blank sheet has the
    // focus, on the paper of a focused sheet.
    sheets[static_cast<size_t>(slotIndex(-1))]->setPlainText(text);
    QPlainTextEdit* blank = sheets[static_cast<size_t>(slotIndex(0))];
    QPalette focused = blank->palette();
    focused.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xC0));
    focused.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    blank->setPalette(focused);

    QSystemTrayIcon* tray = nullptr;
    if (args.contains(QStringLiteral("--tray"))) {
        QPixmap icon(16, 16);
        icon.fill(QColor(0xFF, 0xFF, 0xC0));
        tray = new QSystemTrayIcon(QIcon(icon), &window);
        tray->show();
    }

    new FirstPaintWatch(&window, [] { logFirstPaint(startupLog()); });
    window.show();
    blank->setFocus(Qt::OtherFocusReason);
    return QApplication::exec();
}
