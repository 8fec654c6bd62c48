#pragma once
// Qt's own texts (message-box buttons, the sheets' context menu, the folder
// tree's headers) in Japanese, like the rest of the program.

class QCoreApplication;

namespace app {

// Installs Qt's Japanese translation into `app`; false when it cannot be found.
bool installQtJapanese(QCoreApplication& app);

} // namespace app
