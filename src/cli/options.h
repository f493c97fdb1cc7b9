// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers the commands share: argument parsing with QCommandLineParser, paths, file
// faults, and opening the league a command works on.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "frontend/qttext.h"
#include "io/filelock.h"
#include "io/files.h"
#include "io/status.h"
#include "updates/programstate.h"

namespace dp::cli {

// Parses context.arguments with parser (which has its options and positionals added, plus
// --help). Returns an exit code when the command must stop now (--help printed, or bad
// usage reported on err), or nothing when the command goes on.
std::optional<int> parsearguments(QCommandLineParser& parser, CommandContext& context,
                                  int positionals);

// An integer option's value, or a usage error on err.
std::optional<int> integeroption(const QCommandLineParser& parser, const QString& name,
                                 int fallback, std::ostream& err);

// Reports a file that could not be opened, read or written as the window's "DepthPost" box
// on err. Returns the exit code kFileError.
int filefault(CommandContext& context, const Status& status);

// A folder option's value with a trailing '/', or the current folder.
std::string folderoption(const QCommandLineParser& parser, const QString& name);

// The options that commands working on one league share, besides the LEAGUE argument.
enum LeagueOptions : unsigned {
    kInFolder = 1,      // --in DIR: state.inputFolder (default: the current folder)
    kOutFolder = 2,     // --out DIR: state.outputFolder (default: the current folder)
    kTeam = 4,          // --team N (required): a team of the league's team list
    kBackupFolder = 8,  // --backup-dir DIR: the backup paths (default: the data folder)
    kScanInput = 16,    // with kInFolder: the input folder's update files marked (hasUpdate)
    // An exclusive lock on the league file from before it is opened until the command ends, so
    // that no other run writes the league between the reading and the command's own writes.
    kHoldLeague = 32,
    // Before the league is read, what a cut-off update run or undo of it left is brought to one
    // whole state (its box on err); a league that cannot be brought to one stops the command.
    kRecoverFirst = 64,
    // The league is read for this command alone, which writes no game file: of the player file
    // only what the rosters name (no prints), and the league file's bytes are kept.
    kReadOnce = 128,
};

// LEAGUE and the shared options as given, before anything is read.
struct LeaguePath {
    std::string path;          // as given
    std::string backupFolder;  // --backup-dir, or the data folder
    std::string inputFolder;   // with kInFolder
    std::string outputFolder;  // with kOutFolder
};

// Adds LEAGUE and the chosen shared options to parser, parses context.arguments and fills
// league, reading nothing. Returns the exit code to stop with (help printed, bad usage), or
// nothing.
std::optional<int> parseleaguepath(QCommandLineParser& parser, CommandContext& context,
                                   unsigned options, LeaguePath& league);

// What a league command has once its arguments are parsed and its league is open.
struct LeagueCommand {
    ProgramState state;
    int team = 0;               // with kTeam
    io::FileLocks locks;        // with kHoldLeague
    io::FileBytes leagueBytes;  // with kReadOnce: the league file as the open read it
};

// Adds LEAGUE and the chosen shared options to parser (which may hold the command's own
// options already), parses context.arguments, sets the folders, opens the league through the
// window's procedure with the backups in --backup-dir (or the data folder), its boxes on err as
// "TITLE: TEXT" (with kHoldLeague, under an exclusive lock on it: another run that holds the
// league makes it wait a little, then fail with exit 1), then scans the input folder and checks
// the team as chosen. Returns the exit code to stop with (help printed, bad usage, a rejected
// league: 2; a league that could not be read, an input folder that cannot be listed: 1), or
// nothing.
std::optional<int> parseleaguecommand(QCommandLineParser& parser, CommandContext& context,
                                      unsigned options, LeagueCommand& command);

}  // namespace dp::cli
