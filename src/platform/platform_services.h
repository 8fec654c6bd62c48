#pragma once
// Operating-system services the program needs, one implementation per system.

#include <QString>
#include <memory>

class QObject;

namespace platform {

class PlatformServices {
public:
    virtual ~PlatformServices() = default;
    // Per-user application-data and documents folders, ending with the separator.
    virtual QString appDataFolder() const = 0;
    virtual QString documentsFolder() const = 0;
    // Decides the folder layout; Linux always takes the modern layout.
    virtual int osMajorVersion() const = 0;
    // Moves a file to the desktop trash; false when it does not exist or the move fails.
    virtual bool moveToTrash(const QString& path) = 0;
    // Plain delete; false when the file could not be removed.
    virtual bool removeFile(const QString& path) = 0;
    // Switches the input method on for the focused text field (Japanese input
    // ready at once). Nothing happens where no input method framework runs.
    virtual void openInputMethod() = 0;
};

std::unique_ptr<PlatformServices> makePlatformServices();

} // namespace platform
