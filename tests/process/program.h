#pragma once
// Runs the real program in a temporary HOME and reads its log.

#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <functional>

inline QCoreApplication& coreApp()
{
    static int argc = 1;
    static char name[] = "process-tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

class Program {
public:
    using Adjust = std::function<void(QProcessEnvironment&)>;
    // Runs in the child between fork and exec (resource limits, say).
    using InChild = std::function<void()>;

    Program(const TempHome& home, QStringList args = {}, const Adjust& adjust = {},
            const InChild& inChild = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.root());
        env.insert("XDG_CONFIG_HOME", home.configHome().chopped(1));
        env.insert("XDG_RUNTIME_DIR", home.runtime());
        env.insert("XDG_DATA_HOME", home.root() + "/data");
        env.insert("XDG_CACHE_HOME", home.root() + "/cache");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // No real server: the advert download fails at once, without name
        // lookups or TLS set-up still running when a test ends the program.
        env.insert("PIRUPOMEMO_ADVERT_BASE", "http://127.0.0.1:1");
        env.insert("QT_LOGGING_RULES", "pirupomemo.shell.info=true;pirupomemo.prompt.info=true");
        if (adjust)
            adjust(env);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        if (inChild)
            process_.setChildProcessModifier(inChild);
        process_.start(QStringLiteral(PIRUPOMEMO_EXE), args);
    }
    ~Program()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits until the program has written `text` to its log.
    bool waitFor(const QString& text, int ms = 20000)
    {
        return waitUntil([&] { return log_.contains(text); }, ms);
    }
    // Waits until the log matches `pattern`; returns the match (empty when none).
    QString waitForMatch(const QRegularExpression& pattern, int ms = 20000)
    {
        QString found;
        waitUntil(
            [&] {
                const QRegularExpressionMatch m = pattern.match(log_);
                if (m.hasMatch())
                    found = m.captured(0);
                return m.hasMatch();
            },
            ms);
        return found;
    }
    bool finish(int ms = 20000)
    {
        const bool done = process_.waitForFinished(ms);
        log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return done;
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    void signal(int sig) { ::kill(static_cast<pid_t>(process_.processId()), sig); }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    const QString& log() const { return log_; }

private:
    template <typename Done>
    bool waitUntil(Done done, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) {
                log_ += QString::fromLocal8Bit(process_.readAllStandardError());
                return done();
            }
            process_.waitForReadyRead(100);
            log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        }
        return true;
    }

    QProcess process_;
    QString log_;
};
