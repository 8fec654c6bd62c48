#pragma once
// Builds a real main window in a temporary HOME, offscreen, with a scripted
// prompter and a fixed clock.

#include "window/Pmmain.h"
#include "app/app_folders.h"
#include "platform/platform_services.h"
#include "support/faulty_file_ops.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/test_application.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>
#include <QFile>
#include <memory>

// The real services, except that input-method requests are only counted.
class RecordingPlatform final : public platform::PlatformServices {
public:
    int inputMethodRequests = 0;
    bool refuseTrash = false;   // a trash that says no and keeps the file
    QString appDataFolder() const override { return real_->appDataFolder(); }
    QString documentsFolder() const override { return real_->documentsFolder(); }
    int osMajorVersion() const override { return real_->osMajorVersion(); }
    bool moveToTrash(const QString& path) override
    {
        return !refuseTrash && real_->moveToTrash(path);
    }
    bool removeFile(const QString& path) override { return real_->removeFile(path); }
    void openInputMethod() override { ++inputMethodRequests; }

private:
    std::unique_ptr<platform::PlatformServices> real_ = platform::makePlatformServices();
};

class FixedClock final : public platform::Clock {
public:
    QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 7, 480));
    QDateTime nowLocal() const override { return now; }
};

inline QApplication& testApplication()
{
    return sharedTestApplication("pirupomemo-tests");
}

class WindowFixture : public testing::Test {
protected:
    TempHome home;
    ScriptedPrompter prompter;
    FixedClock clock;
    // The real file system, where a test can refuse a path (a read-only memo).
    FaultyFileOps fileOps;
    std::unique_ptr<RecordingPlatform> platform = std::make_unique<RecordingPlatform>();
    std::unique_ptr<window::TfrmPirupoMemo> window;
    QString exeFolder = home.root() + QStringLiteral("/app/");
    QStringList printModuleFolders = {QStringLiteral(PIRUPO_PRINT_MODULE_DIR "/")};

    WindowFixture()
    {
        testApplication();
        // No advert server: connections to it are refused at once.
        if (!qEnvironmentVariableIsSet("PIRUPOMEMO_ADVERT_BASE"))
            qputenv("PIRUPOMEMO_ADVERT_BASE", "http://127.0.0.1:1");
    }

    QString memo(const QString& name) const { return home.memoFolder() + name; }
    // Texts that could not be saved, waiting in the data folder for the next start.
    QStringList keptCopies() const
    {
        const QDir kept(home.dataFolder() + QStringLiteral("rescued"));
        QStringList paths;
        for (const QString& name : kept.entryList(QDir::Files, QDir::Name))
            paths << kept.filePath(name);
        return paths;
    }

    // info.dat for a window of 485 client rows and 447 outer columns (the
    // reference window of the geometry tables), with the given sheet count and animation.
    void writeSettings(int sheetCount, bool smooth = false)
    {
        QDir().mkpath(home.memoFolder());
        app::InfoRecord record = app::InfoRecord::defaults(home.memoFolder());
        record.setInt32At(app::InfoRecord::sheetCountOffset, sheetCount);
        record.setInt32At(app::InfoRecord::smoothScrollOffset, smooth ? 1 : 0);
        record.setWindowRect({50, 50, 485 + 27, 447});
        ASSERT_EQ(app::saveSettingsFile(home.settingsFile(), record), app::SettingsFileResult::Ok);
    }

    // What the program passes in; the tray is absent unless `realTray`.
    window::MainWindowDeps deps(bool manualStart = true, bool realTray = false)
    {
        window::MainWindowDeps d;
        d.prompter = &prompter;
        d.clock = &clock;
        d.platform = platform.get();
        d.fileOps = &fileOps;
        d.folders = app::prepareAppFolders(*platform, exeFolder, fileOps);
        d.manualStart = manualStart;
        d.printModuleFolders = printModuleFolders;
        if (!realTray)
            d.trayAvailable = [] { return false; };
        return d;
    }

    // Starts the window like the program does; false when start-up ended it.
    window::TfrmPirupoMemo::StartOutcome start(bool manualStart = true, bool realTray = false)
    {
        window = std::make_unique<window::TfrmPirupoMemo>(deps(manualStart, realTray));
        const auto outcome = window->FormCreate();
        if (window->isVisible()) {
            // Focus events reach only the active window.
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        QApplication::processEvents();
        return outcome;
    }

    template <typename T = QWidget>
    T* control(const char* name) const
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Key presses carrying any text, Japanese included (QTest::keyClicks takes ASCII only).
    static void typeText(QWidget* w, const QString& text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            QString unit(text.at(i));
            if (text.at(i).isHighSurrogate() && i + 1 < text.size())
                unit += text.at(++i);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, unit);
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, unit);
            QApplication::sendEvent(w, &release);
        }
    }
    QPlainTextEdit* sheet(const char* name) const { return control<QPlainTextEdit>(name); }
    QString labelText(const char* name) const { return control<QLabel>(name)->text(); }
};
