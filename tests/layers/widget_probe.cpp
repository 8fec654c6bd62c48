// Must not compile with the core library's settings.
#include <QtWidgets/QWidget>
