/*
 * Looks through the given folders in order for the print module and returns the function table it
 * exports. A folder without the file is skipped. When a file is there but yields no table, the
 * library's error becomes the reason and the search goes on.
 */
#include "output/print_module.h"

#include <QFileInfo>
#include <QLibrary>

namespace output {

QString printModuleFileName()
{
    return QStringLiteral("pirupomemo-print.so");
}

const PrintFunctions* loadPrintModule(const QStringList& folders, QString* error)
{
    QString reason = QStringLiteral("%1 が見つかりません。").arg(printModuleFileName());
    for (const QString& folder : folders) {
        const QString path = folder + printModuleFileName();
        if (!QFileInfo::exists(path))
            continue;
        // Kept loaded for the rest of the session: its dialog classes stay in use.
        QLibrary module(path);
        module.setLoadHints(QLibrary::PreventUnloadHint);
        const auto entry = reinterpret_cast<PrintFunctionsEntry>(module.resolve(printFunctionsSymbol));
        if (const PrintFunctions* functions = entry ? entry() : nullptr)
            return functions;
        // Only the last failure's error is kept; if no folder holds the file, the not-found reason
        // naming the module stays.
        reason = module.errorString();
    }
    if (error)
        *error = reason;
    return nullptr;
}

} // namespace output
