#pragma once
#include <QString>
#include <QStringList>

namespace app {

// What the command line asks for before any window or instance check.
struct CommandLineRequest {
    enum class Action { Run, PrintAndExit, Refuse };
    Action action = Action::Run;
    QString text;         // stdout for PrintAndExit, stderr for Refuse
    bool newMemo = false; // --new: the blank sheet, in front, with the focus
};

// The exit code of a refused command line.
inline constexpr int refusedExitCode = 2;

// --help and --version answer and exit; an option nobody knows (or one of the
// toolkit's without its value) is refused; everything else runs the program
// (the toolkit's own options, "startup" and other plain arguments pass).
CommandLineRequest parseCommandLine(const QStringList& arguments);

// "pirupomemo 3.22".
QString versionLine();

} // namespace app
