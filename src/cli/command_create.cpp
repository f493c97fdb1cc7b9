// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli create LEAGUE --team N [--out DIR]
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "updates/makeupdatefile.h"

namespace dp::cli {

int commandcreate(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli create LEAGUE --team N [--out DIR]";
    QCommandLineParser parser;
    LeagueCommand command;
    if (auto stop =
            parseleaguecommand(parser, context, usage, kTeam | kOutFolder | kReadOnce, command)) {
        return *stop;
    }
    CliReporter reporter(context.out, context.err);
    return makeupdatefile(command.state, command.team, reporter, command.leagueBytes).status
               ? kDone
               : kFileError;
}

}  // namespace dp::cli
