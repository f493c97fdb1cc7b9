// The --team option of the commands that work on one team of the open league.
#pragma once

#include <QCommandLineParser>
#include <optional>
#include <ostream>

#include "shell/programstate.h"

namespace dp::cli {

// The --team value as a team number of the open league: 1 up to the length of its team list
// (at most 30), as the window's drop-down offers them. A missing or other value is reported on
// err and gives nothing.
std::optional<int> teamoption(const QCommandLineParser& parser, const ProgramState& state,
                              std::ostream& err);

}  // namespace dp::cli
