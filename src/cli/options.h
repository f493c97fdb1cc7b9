// Small helpers the commands share: argument parsing with QCommandLineParser, paths, and
// opening the league a command works on.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "updates/programstate.h"

namespace dp::cli {

std::string tostd(const QString& text);
QString toq(const std::string& text);

// Parses context.arguments with parser (which has its options and positionals added, plus
// --help). Returns an exit code when the command must stop now (--help printed, or bad
// usage reported on err), or nothing when the command goes on.
std::optional<int> parsearguments(QCommandLineParser& parser, CommandContext& context,
                                  int positionals, const char* usage);

// An integer option's value, or a usage error on err.
std::optional<int> integeroption(const QCommandLineParser& parser, const QString& name,
                                 int fallback, std::ostream& err);

// Opens the league at path into state through the same procedure the window uses, and
// reports as the window would: a rejected file as "Error: TEXT" (exit 2), a file that cannot
// be read with its reason (exit 1), skipped parts as a "DepthPost" box. Returns an exit code
// to stop with, or nothing when the league is loaded.
std::optional<int> openleague(const std::string& path, ProgramState& state, std::ostream& err);

// A folder option's value with a trailing '/', or the current folder.
std::string folderoption(const QCommandLineParser& parser, const QString& name);

// The options that commands working on one league share, besides the LEAGUE argument.
enum LeagueOptions : unsigned {
    kInFolder = 1,      // --in DIR: state.inputFolder (default: the current folder)
    kOutFolder = 2,     // --out DIR: state.outputFolder (default: the current folder)
    kTeam = 4,          // --team N (required): a team of the league's team list
    kBackupFolder = 8,  // --backup-dir DIR: the backup paths (default: the data folder)
};

// What a league command has once its arguments are parsed and its league is open.
struct LeagueCommand {
    ProgramState state;
    int team = 0;  // with kTeam
};

// Adds LEAGUE and the chosen shared options to parser (which may hold the command's own
// options already), parses context.arguments, sets the folders, opens the league through
// openleague, then sets the backup paths and checks the team as chosen. Returns the exit code
// to stop with (help printed, bad usage, a league that could not be opened), or nothing.
std::optional<int> parseleaguecommand(QCommandLineParser& parser, CommandContext& context,
                                      const char* usage, unsigned options, LeagueCommand& command);

}  // namespace dp::cli
