#include "app/command_line.h"

#include <QCommandLineParser>

#ifndef PIRUPOMEMO_VERSION
#  define PIRUPOMEMO_VERSION "0"
#endif

QString versionLine()
{
    return QStringLiteral("pirupomemo " PIRUPOMEMO_VERSION "\n");
}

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
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("startup"),
        QStringLiteral("Launch at log-on: stays in the tray when log-on start and tray\n"
                       "residency are on, ends at once otherwise."),
        QStringLiteral("[startup]"));
    // Unknown options are the toolkit's (or nobody's) and do not stop a start.
    parser.parse(arguments);

    CommandLineRequest request;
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
