// The window's print and snap-memo buttons and its advert banner.
#include "support/window_fixture.h"
#include "output/print_module.h"
#include "output/print_sheet.h"
#include "view/sheet_widgets.h"

#include <QDesktopServices>
#include <QFrame>
#include <QTcpServer>
#include <QTcpSocket>
#include <QToolButton>

using output::PrintFunctions;
using output::loadPrintModule;
using platform::Prompt;
using window::TfrmPirupoMemo;

namespace {

// The camera window is a separate top-level widget, not a child of the main window, so the fixture
// searches for it among all top-level widgets.
class OutputWindow : public WindowFixture {
protected:
    void prepare(int sheetCount)
    {
        // One memo is written after the settings, so the window starts with one memo plus the
        // blank page.
        writeSettings(sheetCount);
        writeFile(memo("200001010000000.TXT"), "first line\r\nsecond line");
        ASSERT_EQ(start(), TfrmPirupoMemo::StartOutcome::Running);
    }
    QWidget* camera() const
    {
        // The search matches on object name and returns nullptr if the camera window was never
        // opened.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmCamera"))
                return w;
        return nullptr;
    }
};

TEST_F(OutputWindow, TheCameraButtonShowsTheCurrentSheetsLines)
{
    prepare(2);
    sheet("memMemoM1")->setFocus();
    QApplication::processEvents();
    // The typed text is still unsaved when the button is clicked. The camera must therefore show
    // the sheet's current text, and the file's CRLF comes back as a single newline.
    typeText(sheet("memMemoM1"), QStringLiteral("unsaved "));
    QTest::mouseClick(control<QToolButton>("btnCamera"), Qt::LeftButton);
    QWidget* cam = camera();
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->isVisible());
    auto* text = cam->findChild<QPlainTextEdit*>(QStringLiteral("memCamera"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("unsaved first line\nsecond line"));
    cam->close();
}

TEST_F(OutputWindow, PrintingWithoutAPrinterSaysSoAndChangesNothing)
{
    // The print module's own answer decides whether a printer exists. On a machine with a printer
    // the no-printer message cannot be reached, so the test skips.
    const PrintFunctions* print = loadPrintModule(printModuleFolders, nullptr);
    ASSERT_NE(print, nullptr);
    if (print->hasPrinter())
        GTEST_SKIP() << "this machine has a printer installed";
    prepare(1);
    // The sheet's base colour is compared before and after the click to show that the failed print
    // left the sheet as it was.
    const QColor paper = sheet("memMemo0")->palette().color(QPalette::Base);
    prompter.expect(Prompt::NoPrinter);
    QTest::mouseClick(control<QToolButton>("btnPrint"), Qt::LeftButton);
    EXPECT_EQ(sheet("memMemo0")->palette().color(QPalette::Base), paper);
}

// Printing is loaded when first needed; a missing module is said, not a crash.
TEST_F(OutputWindow, PrintingWithoutItsModuleSaysSoAndChangesNothing)
{
    // This folder holds no print module, so the load that runs on the first press of the print
    // button fails.
    printModuleFolders = {home.root() + QStringLiteral("/nowhere/")};
    prepare(1);
    const QColor paper = sheet("memMemo0")->palette().color(QPalette::Base);
    prompter.expect(Prompt::PrintUnavailable);
    QTest::mouseClick(control<QToolButton>("btnPrint"), Qt::LeftButton);
    EXPECT_EQ(sheet("memMemo0")->palette().color(QPalette::Base), paper);
}

// Serves one advert list over plain HTTP on the loopback address.
class ListServer : public QTcpServer {
public:
    explicit ListServer(QByteArray body) : body_(std::move(body))
    {
        // A socket answers only once the data it has read contains the blank line that ends a
        // request header. It then sends the body with Connection: close, disconnects, and deletes
        // itself on disconnect.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray body_;
};

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // QDesktopServices calls open through the meta-object system, which needs Q_INVOKABLE. The URL
    // is recorded instead of being passed to the platform.
    QList<QUrl> opened;
    Q_INVOKABLE void open(const QUrl& url) { opened << url; }
};

TEST_F(OutputWindow, TheBannerRotatesADownloadedListAndOpensTheShownEntry)
{
    // The list carries two add texts and two url entries, paired by their order.
    ListServer server("<itv>100</itv>\r\n<num>2</num>\r\n<add>first advert</add>\r\n"
                      "<add>second advert</add>\r\n<url>https://example.org/one</url>\r\n"
                      "<url>https://example.org/two</url>\r\n");
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The environment variable sends the window's advert request to this local server, so it must
    // be set before prepare() starts the window.
    qputenv("PIRUPOMEMO_ADVERT_BASE", "http://127.0.0.1:" + QByteArray::number(server.serverPort()));
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    prepare(1);
    auto* banner = control<QLabel>("labAdd");
    // Until the list arrives, the banner shows the program's caption.
    EXPECT_EQ(banner->text(), QStringLiteral("ぴるぽメモ Ⅲ"));
    // Waiting up to 10 seconds for the second text proves that the list was downloaded and that
    // the banner rotated past its first entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->text() == QStringLiteral("second advert"); }, 10000))
        << banner->text().toStdString();
    QTest::mouseClick(banner, Qt::LeftButton);
    // The banner may rotate again at any time, so the text is read after the click and the
    // expected URL is the one paired with whatever is shown.
    const QString shown = banner->text();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.first(),
              QUrl(shown == QStringLiteral("first advert") ? "https://example.org/one"
                                                            : "https://example.org/two"));
    // The URL handler and the variable are removed so that no later test reaches either.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    qunsetenv("PIRUPOMEMO_ADVERT_BASE");
}

TEST_F(OutputWindow, WithoutAServerTheBannerKeepsItsCaptionAndIsDisabled)
{
    prepare(1);   // the fixture's advert address refuses connections
    auto* panel = control<QFrame>("pnlAdd");
    // A download that cannot connect disables the advert panel, and the caption stays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isEnabled(); }, 10000));
    EXPECT_EQ(control<QLabel>("labAdd")->text(), QStringLiteral("ぴるぽメモ Ⅲ"));
}

} // namespace

#include "output_window_test.moc"

