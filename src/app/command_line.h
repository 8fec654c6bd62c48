#pragma once
#include <QString>
#include <QStringList>

// What the command line asks for before any window or instance check.
struct CommandLineRequest {
    enum class Action { Run, PrintAndExit };
    Action action = Action::Run;
    QString text;        // printed on stdout for PrintAndExit
};

// --help and --version answer and exit; everything else runs the program
// (the toolkit's own options and "startup" pass through untouched).
CommandLineRequest parseCommandLine(const QStringList& arguments);

// "pirupomemo 3.22".
QString versionLine();
