#pragma once
#include <QString>

namespace app {

// Where a new user's memo folder is filled from: "memo/" beside the executable
// (a build tree, or a copy of the program with its memos), else the installed
// share/pirupomemo/memo/ relative to the executable's bin/. Ends with "/".
QString sampleMemoFolder(const QString& exeFolder);

} // namespace app
