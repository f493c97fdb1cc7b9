// Small helpers the commands share: argument parsing with QCommandLineParser, paths, and
// opening the league a command works on.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "shell/programstate.h"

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

}  // namespace dp::cli
