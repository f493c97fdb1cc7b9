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
#include "io/files.h"
#include "io/status.h"
#include "program/openleague.h"
#include "updates/programstate.h"

namespace dp::cli {

// Gives parser the command's argument and options from its table entry (context.command) and
// --help, and parses context.arguments. Returns an exit code when the command must stop now
// (--help printed, or bad usage reported on err), or nothing when the command goes on.
std::optional<int> parsearguments(QCommandLineParser& parser, CommandContext& context);

// An integer option's value, or a usage error on err.
std::optional<int> integeroption(const QCommandLineParser& parser, const QString& name,
                                 int fallback, std::ostream& err);

// Reports a file that could not be opened, read or written as the window's "DepthPost" box
// on err. Returns the exit code kFileError.
int filefault(CommandContext& context, const Status& status);

// A folder option's value with a trailing '/', or the current folder.
std::string folderoption(const QCommandLineParser& parser, const QString& name);

// LEAGUE and the shared options as given, before anything is read. Each is read when the
// command's table entry has its option: --in, --out, --backup-dir.
struct LeaguePath {
    std::string path;          // as given
    std::string backupFolder;  // --backup-dir, or the data folder
    std::string inputFolder;   // --in, or the current folder
    std::string outputFolder;  // --out, or the current folder
};

// Parses context.arguments (parsearguments) and fills league, reading nothing. Returns the exit
// code to stop with (help printed, bad usage), or nothing.
std::optional<int> parseleaguepath(QCommandLineParser& parser, CommandContext& context,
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

// parseleaguepath, then sets the folders and opens the league for use through the program's
// one procedure (openleaguefor), with the backups in --backup-dir (or the data folder), its boxes
// on err as "TITLE: TEXT" and a plain wait while another run holds the league (then exit 1);
// then marks the input folder's update files (MarkUpdates::yes) and checks --team as chosen.
// Returns the exit code to stop with (help printed, bad usage, a rejected league: 2; a league
// that could not be read or recovered, an input folder that cannot be listed: 1), or nothing.
std::optional<int> parseleaguecommand(QCommandLineParser& parser, CommandContext& context,
                                      LeagueUse use, MarkUpdates marks, LeagueCommand& command);

}  // namespace dp::cli
