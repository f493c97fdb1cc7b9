// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers the commands share: argument parsing, paths, file faults, and opening the league
// a command works on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "io/files.h"
#include "io/status.h"
#include "program/openleague.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp::cli {

// Parses context.arguments into parsed against the options of the command's table entry
// (context.command) and --help, and checks that there is one argument and every required option.
// Returns an exit code when the command must stop now (--help printed, or bad usage reported on
// err), or nothing when the command goes on.
std::optional<int> parsearguments(ParsedArguments& parsed, CommandContext& context);

// An integer option's value, fallback when it is not given, or nothing after a usage error on
// err.
std::optional<int> integeroption(const ParsedArguments& parsed, std::string_view name, int fallback,
                                 std::ostream& err);

// Reports a file that could not be opened, read or written as the window's "DepthPost" box
// on err. Returns the exit code kFileError.
int filefault(CommandContext& context, const Status& status);

// A folder option's value with a trailing separator, or the current folder when it is not given.
// An empty value is a usage error on err and gives nothing.
std::optional<std::string> folderoption(const ParsedArguments& parsed, std::string_view name,
                                        std::ostream& err);

// LEAGUE and the shared options as given, before anything is read. An option is looked up only
// when the command's table entry has it (ParsedArguments stops the program at a lookup of an
// option the entry lacks): a folder without its option stays empty, the backups in the data
// folder.
struct LeaguePath {
    std::string path;          // as given
    std::string backupFolder;  // --backup-dir, or the data folder
    std::string inputFolder;   // --in, or the current folder when it is not given
    std::string outputFolder;  // --out, or the current folder when it is not given
};

// Parses context.arguments (parsearguments) and fills league, reading nothing. Returns the exit
// code to stop with (help printed, bad usage), or nothing.
std::optional<int> parseleaguepath(ParsedArguments& parsed, CommandContext& context,
                                   LeaguePath& league);

// Whether a league command marks the input folder's update files in the league (hasUpdate)
// once it is open.
enum class MarkUpdates { no, yes };

// What a league command has once its arguments are parsed and its league is open.
struct LeagueCommand {
    ProgramState state;
    int team = 0;         // with --team
    OpenedLeague opened;  // the locks and bytes the open leaves (see openleaguefor)
};

// What a league command opens its league for, given its parsed arguments.
using LeagueUseOf = LeagueUse (*)(const ParsedArguments& parsed);
// A command that only reads the league, whatever its arguments.
inline LeagueUse readonce(const ParsedArguments&) {
    return LeagueUse::readOnce;
}

// parseleaguepath, then sets the folders and opens the league for the use useof gives through
// the program's one procedure (openleaguefor), with the backups in --backup-dir (or the data
// folder), its boxes on err as "TITLE: TEXT" and a plain wait while another run holds the league
// (then exit 1); then marks the input folder's update files (MarkUpdates::yes) and checks
// --team when the entry has it. Returns the exit code to stop with (help printed, bad usage, a
// rejected league: 2; a league that could not be read or recovered, an input folder that cannot be
// listed: 1), or nothing.
std::optional<int> parseleaguecommand(ParsedArguments& parsed, CommandContext& context,
                                      LeagueUseOf useof, MarkUpdates marks, LeagueCommand& command);

// The run's checks as given: --no-verify, --no-name-changes and --no-position-changes.
// REQUIRES: the command's table entry has the three options (see ParsedArguments::isset).
void readrunoptions(const ParsedArguments& parsed, ProgramState& state);

// --keep N (1..9999) into state.keptRuns; without it, the settings file's entry (or its
// default). Returns the exit code of bad usage, or nothing.
std::optional<int> readkeptruns(const ParsedArguments& parsed, CommandContext& context,
                                ProgramState& state);

// Passes on the boxes among events to reporter but the faults (the boxes with the warning icon),
// which have been told already.
void passonbutfaults(const std::vector<RunRecorder::Event>& events, Reporter& reporter);

}  // namespace dp::cli
