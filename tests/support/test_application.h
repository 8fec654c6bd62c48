#pragma once
// One application object per test program, made at first use and kept, with
// the name Qt gives its windows where they have no title.

#include <QApplication>

#include <string>

inline QApplication& sharedTestApplication(const char* name)
{
    static std::string stored = name;
    static int argc = 1;
    static char* argv[] = {stored.data(), nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}
