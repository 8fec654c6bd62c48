#include "app/command_line.h"

#include <QCommandLineParser>

#ifndef PIRUPOMEMO_VERSION
#  define PIRUPOMEMO_VERSION "0"
#endif

namespace app {

QString versionLine()
{
    return QStringLiteral("pirupomemo " PIRUPOMEMO_VERSION "\n");
}

namespace {

// What QGuiApplication, QApplication and the X11 platform take from the
// command line (in the single-dash spelling, or with two dashes).
struct ToolkitOption {
    const char* name;
    const char* valueName; // null for a switch
};
constexpr ToolkitOption toolkitOptions[] = {
    {"platform", "name"},     {"platformpluginpath", "path"}, {"platformtheme", "name"},
    {"plugin", "name"},       {"qwindowgeometry", "geometry"}, {"geometry", "geometry"},
    {"qwindowicon", "icon"},  {"icon", "icon"},                {"qwindowtitle", "title"},
    {"title", "title"},       {"session", "id"},               {"style", "style"},
    {"stylesheet", "file"},   {"display", "display"},          {"name", "name"},
    {"visual", "visual"},     {"qmljsdebugger", "options"},    {"reverse", nullptr},
    {"testability", nullptr}, {"widgetcount", nullptr},        {"nograb", nullptr},
    {"dograb", nullptr},      {"sync", nullptr},
};

} // namespace

CommandLineRequest parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-reverse", "-stylesheet" and the like belong to the toolkit: read as
    // words they must not turn into -v or -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "ぴるぽメモ Ⅲ: sticky memo stack.\n"
        "Only one copy runs per user; a second launch brings it to the front."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and exit."));
    const QCommandLineOption newMemo(
        QStringLiteral("new"),
        QStringLiteral("Bring the program to the front on the blank sheet, ready to\n"
                       "type a new memo (starting it when it does not run). Bind it to\n"
                       "a shortcut in the desktop's keyboard settings."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(newMemo);
    // The toolkit reads these itself; they are here only so that they are not
    // taken for unknown ones.
    for (const ToolkitOption& t : toolkitOptions) {
        QCommandLineOption option(QString::fromLatin1(t.name));
        if (t.valueName)
            option.setValueName(QString::fromLatin1(t.valueName));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("startup"),
        QStringLiteral("Launch at log-on: stays in the tray when log-on start and tray\n"
                       "residency are on, ends at once otherwise."),
        QStringLiteral("[startup]"));
    const bool parsed = parser.parse(arguments);

    CommandLineRequest request;
    // Help and version answer even beside a mistake, as they always did.
    if (!parsed && !parser.isSet(help) && !parser.isSet(version)) {
        request.action = CommandLineRequest::Action::Refuse;
        request.text = QStringLiteral("pirupomemo: ") + parser.errorText() +
                       QStringLiteral("\nTry 'pirupomemo --help'.\n");
        return request;
    }
    request.newMemo = parser.isSet(newMemo);
    if (parser.isSet(help)) {
        request.action = CommandLineRequest::Action::PrintAndExit;
        // Parsed before the application object exists, which would name the program.
        request.text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                 QStringLiteral("pirupomemo"));
    } else if (parser.isSet(version)) {
        request.action = CommandLineRequest::Action::PrintAndExit;
        request.text = versionLine();
    }
    return request;
}

} // namespace app
