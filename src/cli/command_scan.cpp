// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli scan LEAGUE [--in DIR]
#include "cli/cli.h"
#include "cli/options.h"
#include "updates/updatefile.h"

namespace dp::cli {

int commandscan(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli scan LEAGUE [--in DIR]";
    QCommandLineParser parser;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parser, context, usage, kInFolder | kScanInput | kReadOnce,
                                       command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    for (int t = 1; isteamnumber(t); ++t) {
        if (state.league.team(t).hasUpdate) context.out << t << '\n';
    }
    return kDone;
}

}  // namespace dp::cli
