// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "cli/cli.h"
#include "cli/clireporter.h"
#include "io/files.h"
#include "league/leaguefile.h"
#include "program/openleague.h"
#include "program/programplaces.h"
#include "updates/updatefile.h"

namespace dp::cli {

std::optional<int> parsearguments(QCommandLineParser& parser, CommandContext& context) {
    const Command& command = context.command;
    const std::string usage = usageline(command);
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addPositionalArgument(QString::fromUtf8(command.argument.name),
                                 QString::fromUtf8(command.argument.help));
    for (const OptionSpec& spec : command.options) {
        const QString name = QString::fromUtf8(spec.name);
        const QString help = QString::fromUtf8(spec.help);
        parser.addOption(spec.value != nullptr
                             ? QCommandLineOption(name, help, QString::fromUtf8(spec.value))
                             : QCommandLineOption(name, help));
    }
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    if (!parser.parse(context.arguments)) {
        context.err << "depthpost-cli: " << argumentbytes(parser.errorText())
                    << "\nUsage: " << usage << '\n';
        return kUsage;
    }
    if (parser.isSet(help)) {
        context.out << "Usage: " << usage << "\n\n"
                    << localbytes(parser.helpText().section(QLatin1Char('\n'), 2));
        return kDone;
    }
    if (parser.positionalArguments().size() != 1) {
        context.err << "depthpost-cli: wrong number of arguments\nUsage: " << usage << '\n';
        return kUsage;
    }
    for (const OptionSpec& spec : command.options) {
        if (spec.required && !parser.isSet(QString::fromUtf8(spec.name))) {
            context.err << "depthpost-cli: --" << spec.name
                        << (spec.value != nullptr ? std::string(" ") + spec.value : "")
                        << " is required\n";
            return kUsage;
        }
    }
    return std::nullopt;
}

std::optional<int> integeroption(const QCommandLineParser& parser, const QString& name,
                                 int fallback, std::ostream& err) {
    if (!parser.isSet(name)) return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok) {
        err << "depthpost-cli: --" << localbytes(name) << " needs a whole number, not '"
            << argumentbytes(parser.value(name)) << "'\n";
        return std::nullopt;
    }
    return value;
}

namespace {

// The --team value as a team number of the open league: 1 up to the length of its team list
// (at most 30), as the window's drop-down offers them. A missing or other value is reported on
// err and gives nothing.
std::optional<int> teamoption(const QCommandLineParser& parser, const ProgramState& state,
                              std::ostream& err) {
    const QString name = QStringLiteral("team");
    auto team = integeroption(parser, name, 0, err);
    if (!team) return std::nullopt;
    if (!isselectableteam(state.league, *team)) {
        err << "depthpost-cli: --team must be a team of the league: 1 to "
            << selectableteamcount(state.league) << '\n';
        return std::nullopt;
    }
    return team;
}

}  // namespace

int filefault(CommandContext& context, const Status& status) {
    CliReporter reporter(context.out, context.err);
    reportfault(reporter, status.message());
    return kFileError;
}

std::string folderoption(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return io::currentfolder();
    return io::withslash(argumentbytes(parser.value(name)));
}

std::optional<int> parseleaguepath(QCommandLineParser& parser, CommandContext& context,
                                   LeaguePath& league) {
    if (auto stop = parsearguments(parser, context)) return stop;
    const Command& command = context.command;
    const QString in = QStringLiteral("in");
    const QString out = QStringLiteral("out");
    const QString backups = QStringLiteral("backup-dir");
    if (command.option("in")) league.inputFolder = folderoption(parser, in);
    if (command.option("out")) league.outputFolder = folderoption(parser, out);
    league.backupFolder = command.option("backup-dir") && parser.isSet(backups)
                              ? folderoption(parser, backups)
                              : ProgramPlaces::installed().dataFolder;
    league.path = argumentbytes(parser.positionalArguments().front());
    if (league.path.empty()) {
        context.err << "depthpost-cli: no league file given\n";
        return kUsage;
    }
    return std::nullopt;
}

std::optional<int> parseleaguecommand(QCommandLineParser& parser, CommandContext& context,
                                      LeagueUse use, MarkUpdates marks, LeagueCommand& command) {
    LeaguePath league;
    if (auto stop = parseleaguepath(parser, context, league)) return stop;
    ProgramState& state = command.state;
    state.inputFolder = league.inputFolder;
    state.outputFolder = league.outputFolder;
    CliReporter reporter(context.out, context.err);
    // Another run that holds the league is waited for, without a word, up to io::lockwait().
    LockWaitView plainwait;
    switch (openleaguefor(use, league.path, state, league.backupFolder, reporter, plainwait,
                          command.opened)) {
        case OpenOutcome::rejected:
            return kUsage;
        case OpenOutcome::failed:
            return kFileError;
        case OpenOutcome::cancelled:
        case OpenOutcome::alreadyOpen:
        case OpenOutcome::loaded:
            break;
    }
    if (marks == MarkUpdates::yes) {
        if (Status scan = scanupdatefiles(state.league, state.inputFolder); !scan) {
            return filefault(context, scan);
        }
    }
    if (context.command.option("team")) {
        const auto team = teamoption(parser, state, context.err);
        if (!team) return kUsage;
        command.team = *team;
    }
    return std::nullopt;
}

}  // namespace dp::cli
