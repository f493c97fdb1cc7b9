// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli create: a team's update file (the owner's road). Its argument and options are in
// the table of cli.cpp.
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "updates/makeupdatefile.h"

namespace dp::cli {

int commandcreate(CommandContext& context) {
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, readonce, MarkUpdates::no, command)) {
        return *stop;
    }
    CliReporter reporter(context.out, context.err);
    return makeupdatefile(command.state, command.team, reporter, command.opened.leagueBytes).status
               ? kDone
               : kFileError;
}

}  // namespace dp::cli
