// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "cli/cli.h"
#include "cli/clireporter.h"
#include "io/files.h"
#include "league/leaguefile.h"
#include "program/openleague.h"
#include "program/programplaces.h"
#include "updates/backup.h"
#include "updates/updatefile.h"

namespace dp::cli {

std::optional<int> parsearguments(QCommandLineParser& parser, CommandContext& context,
                                  int positionals) {
    const std::string& usage = context.usage;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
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
    if (parser.positionalArguments().size() != positionals) {
        context.err << "depthpost-cli: wrong number of arguments\nUsage: " << usage << '\n';
        return kUsage;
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

// Opens the league at path into state through the same procedure the window uses, with the
// backups in backupFolder; its boxes go to err as "TITLE: TEXT". once: read for this command
// alone (see kReadOnce). An empty path is a usage
// error. Returns an exit code to stop with (2 for a rejected file, 1 for a file that cannot be
// read), or nothing when the league is loaded.
std::optional<int> opencommandleague(const std::string& path, LeagueCommand& command,
                                     const std::string& backupFolder, bool once,
                                     CommandContext& context) {
    if (path.empty()) {
        context.err << "depthpost-cli: no league file given\n";
        return kUsage;
    }
    CliReporter reporter(context.out, context.err);
    switch (dp::openleague(path, command.state, backupFolder, reporter, {}, WhenOpen::keep,
                           once ? OpenReads::rostersOnly : OpenReads::wholeFiles,
                           once ? &command.leagueBytes : nullptr)) {
        case OpenOutcome::rejected:
            return kUsage;
        case OpenOutcome::failed:
            return kFileError;
        case OpenOutcome::cancelled:
        case OpenOutcome::alreadyOpen:
        case OpenOutcome::loaded:
            break;
    }
    return std::nullopt;
}

// The --team value as a team number of the open league: 1 up to the length of its team list
// (at most 30), as the window's drop-down offers them. A missing or other value is reported on
// err and gives nothing.
std::optional<int> teamoption(const QCommandLineParser& parser, const ProgramState& state,
                              std::ostream& err) {
    const QString name = QStringLiteral("team");
    if (!parser.isSet(name)) {
        err << "depthpost-cli: --team N is required\n";
        return std::nullopt;
    }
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
                                   unsigned options, LeaguePath& league) {
    const QString in = QStringLiteral("in");
    const QString out = QStringLiteral("out");
    const QString backups = QStringLiteral("backup-dir");
    parser.addPositionalArgument(QStringLiteral("LEAGUE"),
                                 QStringLiteral("The league file (.lge); its player file (.pyr) "
                                                "lies beside it."));
    if (options & kTeam) {
        parser.addOption(
            {QStringLiteral("team"),
             QStringLiteral("The team: its place in the team list, the first being 1."),
             QStringLiteral("N")});
    }
    if (options & kInFolder) {
        parser.addOption({in,
                          QStringLiteral("Folder that holds the DepthPost files (default: the "
                                         "current folder)."),
                          QStringLiteral("DIR")});
    }
    if (options & kOutFolder) {
        parser.addOption({out,
                          QStringLiteral("Folder the DepthPost file is written to (default: the "
                                         "current folder)."),
                          QStringLiteral("DIR")});
    }
    if (options & kBackupFolder) {
        parser.addOption({backups,
                          QStringLiteral("Folder of the backups (default: the per-user data "
                                         "folder; the program's own folder in a copy "
                                         "unpacked into a folder of the user's)."),
                          QStringLiteral("DIR")});
    }
    if (auto stop = parsearguments(parser, context, 1)) return stop;
    if (options & kInFolder) league.inputFolder = folderoption(parser, in);
    if (options & kOutFolder) league.outputFolder = folderoption(parser, out);
    league.backupFolder = (options & kBackupFolder) && parser.isSet(backups)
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
                                      unsigned options, LeagueCommand& command) {
    LeaguePath league;
    if (auto stop = parseleaguepath(parser, context, options, league)) return stop;
    ProgramState& state = command.state;
    state.inputFolder = league.inputFolder;
    state.outputFolder = league.outputFolder;
    const std::string& leaguePath = league.path;
    const std::string& backupFolder = league.backupFolder;
    if (options & kRecoverFirst) {
        // What a cut-off run or undo of this league left comes to a whole state before the
        // league is read.
        const Recovery recovery = recoverbeforeopen(leaguePath, backupFolder);
        CliReporter reporter(context.out, context.err);
        reportrecovery(reporter, recovery);
        if (!recovery.status) return kFileError;
        if (recovery.what == Recovered::changedSince) {
            reporter.messagebox(kProgramTitle,
                                "The update run was stopped; no game file was changed. Run it "
                                "again to update the league as it is now.",
                                BoxIcon::warning);
            return kFileError;
        }
    }
    // The file the open will read, locked before it is read. One that is not there at all is
    // left to the open, which says so.
    const std::string leagueFile = leaguefileofchoice(leaguePath);
    if ((options & kHoldLeague) && io::pathexists(leagueFile)) {
        if (Status locked = lockgamefile(command.locks, leagueFile, io::LockKind::exclusive);
            !locked) {
            return filefault(context, locked);
        }
    }
    if (auto stop = opencommandleague(leaguePath, command, backupFolder, (options & kReadOnce) != 0,
                                      context)) {
        return stop;
    }
    if (options & kScanInput) {
        if (Status scan = scanupdatefiles(state.league, state.inputFolder); !scan) {
            return filefault(context, scan);
        }
    }
    if (options & kTeam) {
        const auto team = teamoption(parser, state, context.err);
        if (!team) return kUsage;
        command.team = *team;
    }
    return std::nullopt;
}

}  // namespace dp::cli
