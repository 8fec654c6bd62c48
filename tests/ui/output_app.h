#pragma once
// One application object for the output tests, offscreen.
#include <QApplication>

inline QApplication& outputTestApplication()
{
    static int argc = 1;
    static char name[] = "pirupomemo-output-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}
