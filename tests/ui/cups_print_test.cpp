// A real print through a private CUPS scheduler to a queue whose backend writes
// the job's document into a file. Skipped, with the reason, where no scheduler can run.
#include "output/print_sheet.h"
#include "output/print_start.h"
#include "ui/output_app.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using output::PrintStart;
using output::hasDefaultPrinter;
using output::hasPrinter;
using output::printLines;
using output::printStart;
using output::setUpPrintDialog;
using platform::Prompt;

namespace {

const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
const QString queue = QStringLiteral("PirupoPdf");

bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);   // polling a file the scheduler writes
    }
    return true;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// One scheduler for the whole suite: the printing library settles on the
// first scheduler it talks to for the rest of the process.
class CupsScheduler {
public:
    QTemporaryDir dir;
    QProcess scheduler;
    QString socket;
    QString outFile;
    QString skipReason;   // empty when the scheduler and its queue are up

    CupsScheduler()
    {
        if (!QFile::exists(cupsd)) {
            skipReason = QStringLiteral("cupsd is not installed (Debian package cups-daemon)");
            return;
        }
        // The scheduler's jobs run as another user; they must reach the output folder.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        for (const char* sub : {"spool", "tmp", "cache", "state", "log", "out", "bin/backend"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
        // The scheduler's own programs, and one backend of ours that keeps the document.
        for (const char* part : {"filter", "daemon", "cgi-bin", "monitor", "notifier"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(part),
                        dir.filePath(QStringLiteral("bin/") + QString::fromLatin1(part)));
        write(QStringLiteral("bin/backend/capture"),
              QStringLiteral("#!/bin/sh\n"
                             "[ $# -eq 0 ] && { echo 'file capture \"Unknown\" \"Capture\"'; exit 0; }\n"
                             "umask 022\nout=\"${DEVICE_URI#capture:}\"\n"
                             "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$out.part\" && "
                             "mv \"$out.part\" \"$out\"\n"));
        ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("bin/backend/capture"))).constData(),
                0755);
        for (const char* shared : {"out", "tmp"})
            ::chmod(QFile::encodeName(dir.filePath(QString::fromLatin1(shared))).constData(), 01777);
        socket = dir.filePath(QStringLiteral("cups.sock"));
        outFile = dir.filePath(QStringLiteral("out/job.pdf"));
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                             "DefaultAuthType None\nDirtyCleanInterval 0\n<Location />\n  Order allow,deny\n"
                             "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                             "    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(socket));
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                             "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "ServerBin %1/bin\nPrintcap %1/printcap\n")
                  .arg(dir.path()));
        scheduler.setProcessChannelMode(QProcess::MergedChannels);
        scheduler.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                                dir.filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                                dir.filePath(QStringLiteral("cups-files.conf"))});
        if (!scheduler.waitForStarted(5000) ||
            !waitFor([&] { return QFile::exists(socket) || scheduler.state() != QProcess::Running; },
                     10000) ||
            !QFile::exists(socket)) {
            skipReason = QStringLiteral("cupsd could not be started: ") +
                         QString::fromUtf8(scheduler.readAll()) + readLog();
            return;
        }
        qputenv("CUPS_SERVER", socket.toLocal8Bit());
        const QString added = addQueue();
        if (!run(QStringLiteral("lpstat"), {QStringLiteral("-p"), queue}).contains(queue))
            skipReason = QStringLiteral("no queue could be added: ") + added;
    }
    ~CupsScheduler()
    {
        if (scheduler.state() == QProcess::Running) {
            scheduler.terminate();
            scheduler.waitForFinished(10000);
        }
    }
    // The queue, not the default one.
    QString addQueue()
    {
        return run(QStringLiteral("lpadmin"),
                   {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("capture:") + outFile, QStringLiteral("-m"),
                    QStringLiteral("raw")});
    }
    void write(const QString& name, const QString& text)
    {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }
    QString readLog()
    {
        QFile f(dir.filePath(QStringLiteral("log/error_log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

class CupsPrint : public testing::Test {
protected:
    static inline std::unique_ptr<CupsScheduler> cups;
    QString outFile;

    static void SetUpTestSuite() { cups = std::make_unique<CupsScheduler>(); }
    static void TearDownTestSuite() { cups.reset(); }
    void SetUp() override
    {
        if (!cups->skipReason.isEmpty())
            GTEST_SKIP() << cups->skipReason.toStdString();
        outFile = cups->outFile;
        outputTestApplication();
    }
    QString readLog() { return cups->readLog(); }
};

TEST_F(CupsPrint, JobReachesThePrinterWithEveryLineAndItsTitle)
{
    ASSERT_TRUE(hasPrinter());
    QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    ASSERT_EQ(printer.printerName(), queue);
    QFont face;
    face.setFamilies({QStringLiteral("DejaVu Sans")});
    const QStringList lines{QStringLiteral("alpha memo"), QStringLiteral("bravo memo")};
    ASSERT_TRUE(printLines(printer, lines, face, 12));

    ASSERT_TRUE(waitFor([&] {
        return run(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).trimmed().isEmpty() &&
               QFileInfo(outFile).size() > 0;
    }, 30000)) << readLog().toStdString()
                << run(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-o")}).toStdString()
                << run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed")}).toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), outFile,
                                                           QStringLiteral("-")});
    QStringList printed;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (!l.trimmed().remove(QLatin1Char('\f')).isEmpty())
            printed << l.trimmed();
    }
    EXPECT_EQ(printed, lines) << text.toStdString();
    const QString completed = run(QStringLiteral("lpstat"),
                                  {QStringLiteral("-W"), QStringLiteral("completed"),
                                   QStringLiteral("-o"), queue});
    EXPECT_TRUE(completed.contains(queue)) << completed.toStdString();
    // The queue's record of the job holds the name it lists the job under.
    ASSERT_TRUE(waitFor([&] {
        for (const QFileInfo& f : QDir(cups->dir.filePath(QStringLiteral("spool")))
                                      .entryInfoList({QStringLiteral("c*")}, QDir::Files)) {
            QFile record(f.filePath());
            if (record.open(QIODevice::ReadOnly) &&
                record.readAll().contains(QStringLiteral("ぴるぽメモ Ⅲ").toUtf8()))
                return true;
        }
        return false;
    }, 10000));
}

// The dialog a user sees with a real queue: Qt's CUPS support would offer the
// page range there.
TEST_F(CupsPrint, TheDialogOnARealQueueOffersNoPageRange)
{
    QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    QPrintDialog dialog(&printer);
    setUpPrintDialog(dialog);
    dialog.show();
    if (auto* pane = dialog.findChild<QWidget*>(QStringLiteral("QPrintSettingsOutput")))
        pane->show();
    QApplication::processEvents();
    int found = 0;
    for (const char* name : {"printRange", "pagesRadioButton"}) {
        auto* b = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!b)
            continue;
        ++found;
        EXPECT_FALSE(b->isVisibleTo(&dialog) && b->isEnabled()) << name;
    }
    EXPECT_GT(found, 0);
    dialog.hide();
}

// A queue that is not the default: the print request warns, then opens the
// dialog; once it is the default, straight to the dialog.
TEST_F(CupsPrint, APrinterThatIsNotTheDefaultIsWarnedAbout)
{
    ASSERT_TRUE(hasPrinter());
    EXPECT_FALSE(hasDefaultPrinter());
    const PrintStart before = printStart(hasPrinter(), hasDefaultPrinter());
    EXPECT_EQ(before.message, Prompt::NoDefaultPrinter);
    EXPECT_TRUE(before.openDialog);

    run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
    EXPECT_TRUE(hasDefaultPrinter());
    const PrintStart after = printStart(hasPrinter(), hasDefaultPrinter());
    EXPECT_EQ(after.message, std::nullopt);
    EXPECT_TRUE(after.openDialog);

    // The queue again, as the other tests expect it: not the default.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    cups->addQueue();
    EXPECT_FALSE(hasDefaultPrinter());
}

}  // namespace
