// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include "cli/cli.h"
#include "cli/clireporter.h"
#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "program/openleague.h"
#include "program/programplaces.h"
#include "program/settings.h"
#include "updates/updatefile.h"

namespace dp::cli {

std::optional<int> parsearguments(ParsedArguments& parsed, CommandContext& context) {
    const Command& command = context.command;
    const std::string usage = usageline(command);
    if (auto fault = parsed.parse(command.options, context.arguments)) {
        context.err << "depthpost-cli: " << *fault << "\nUsage: " << usage << '\n';
        return kUsage;
    }
    if (parsed.helpasked()) {
        context.out << "Usage: " << usage << "\n\n" << optionshelp(command);
        return kDone;
    }
    if (parsed.positional().size() != 1) {
        context.err << "depthpost-cli: wrong number of arguments\nUsage: " << usage << '\n';
        return kUsage;
    }
    for (const OptionSpec& spec : command.options) {
        if (spec.required && !parsed.isset(spec.name)) {
            context.err << "depthpost-cli: --" << spec.name
                        << (spec.value != nullptr ? std::string(" ") + spec.value : "")
                        << " is required\n";
            return kUsage;
        }
    }
    return std::nullopt;
}

std::optional<int> integeroption(const ParsedArguments& parsed, std::string_view name, int fallback,
                                 std::ostream& err) {
    if (!parsed.isset(name)) return fallback;
    const std::string text = parsed.value(name);
    const auto value = wholenumber(text);
    if (!value) {
        err << "depthpost-cli: --" << name << " needs a whole number, not '" << text << "'\n";
    }
    return value;
}

namespace {

// The --team value as a team number of the open league: 1 up to the length of its team list
// (at most 30), as the window's drop-down offers them. A missing or other value is reported on
// err and gives nothing.
std::optional<int> teamoption(const ParsedArguments& parsed, const ProgramState& state,
                              std::ostream& err) {
    auto team = integeroption(parsed, "team", 0, err);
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

std::optional<std::string> folderoption(const ParsedArguments& parsed, std::string_view name,
                                        std::ostream& err) {
    if (!parsed.isset(name)) return io::currentfolder();
    const std::string folder = parsed.value(name);
    // An empty value (--in= or an unset variable in a script) would otherwise turn into the
    // root folder.
    if (folder.empty()) {
        err << "depthpost-cli: --" << name << " needs a folder\n";
        return std::nullopt;
    }
    // As the system takes it: a drive's current folder ("--out C:mail") is named by its full
    // path in what the command reports.
    return io::withseparator(io::systempath(folder));
}

std::optional<int> parseleaguepath(ParsedArguments& parsed, CommandContext& context,
                                   LeaguePath& league) {
    if (auto stop = parsearguments(parsed, context)) return stop;
    const Command& command = context.command;
    const auto folder = [&](const char* name, std::string& chosen) {
        if (!command.option(name)) return true;
        auto value = folderoption(parsed, name, context.err);
        if (value) chosen = std::move(*value);
        return value.has_value();
    };
    league.backupFolder = ProgramPlaces::installed().dataFolder;
    if (!folder("in", league.inputFolder) || !folder("out", league.outputFolder)) return kUsage;
    if (command.option("backup-dir") && parsed.isset("backup-dir") &&
        !folder("backup-dir", league.backupFolder)) {
        return kUsage;
    }
    league.path = parsed.positional().front();
    if (!league.path.empty()) league.path = io::systempath(league.path);
    if (league.path.empty()) {
        context.err << "depthpost-cli: no league file given\n";
        return kUsage;
    }
    return std::nullopt;
}

std::optional<int> parseleaguecommand(ParsedArguments& parsed, CommandContext& context,
                                      LeagueUseOf useof, MarkUpdates marks,
                                      LeagueCommand& command) {
    LeaguePath league;
    if (auto stop = parseleaguepath(parsed, context, league)) return stop;
    ProgramState& state = command.state;
    state.inputFolder = league.inputFolder;
    state.outputFolder = league.outputFolder;
    CliReporter reporter(context.out, context.err);
    // Another run that holds the league is waited for, without a word, up to io::lockwait().
    LockWaitView plainwait;
    switch (openleaguefor(useof(parsed), league.path, state, league.backupFolder, reporter,
                          plainwait, command.opened)) {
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
        const auto team = teamoption(parsed, state, context.err);
        if (!team) return kUsage;
        command.team = *team;
    }
    return std::nullopt;
}

void readrunoptions(const ParsedArguments& parsed, ProgramState& state) {
    state.verifyRosters = !parsed.isset("no-verify");
    state.allowNameChanges = !parsed.isset("no-name-changes");
    state.allowPositionChanges = !parsed.isset("no-position-changes");
}

std::optional<int> readkeptruns(const ParsedArguments& parsed, CommandContext& context,
                                ProgramState& state) {
    if (!parsed.isset("keep")) {
        NullReporter quiet;
        state.keptRuns = Settings(ProgramPlaces::installed().settingsPath, quiet).keptruns();
        return std::nullopt;
    }
    const std::optional<int> keep = integeroption(parsed, "keep", kDefaultKeptRuns, context.err);
    if (!keep) return kUsage;
    if (*keep < 1 || *keep > kMaxKeptRuns) {
        context.err << "depthpost-cli: --keep must be 1 to " << kMaxKeptRuns << "\n";
        return kUsage;
    }
    state.keptRuns = *keep;
    return std::nullopt;
}

void passonbutfaults(const std::vector<RunRecorder::Event>& events, Reporter& reporter) {
    for (const RunRecorder::Event& event : events) {
        if (!event.box || event.icon == BoxIcon::warning) continue;
        reporter.messagebox(event.title, event.text, event.icon);
    }
}

}  // namespace dp::cli
