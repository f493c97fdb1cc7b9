// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli scan: the teams that have an update file in a folder. Its argument and options are
// in the table of cli.cpp.
#include "cli/cli.h"
#include "cli/options.h"
#include "updates/updatefile.h"

namespace dp::cli {

int commandscan(CommandContext& context) {
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, readonce, MarkUpdates::yes, command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    for (int t = 1; isteamnumber(t); ++t) {
        if (state.league.team(t).hasUpdate) context.out << t << '\n';
    }
    return kDone;
}

}  // namespace dp::cli
