// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli view: the contents of a team's update file listed. Its argument and options are in
// the table of cli.cpp.
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "updates/viewer.h"

namespace dp::cli {

int commandview(CommandContext& context) {
    ParsedArguments parsed;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parsed, context, readonce, MarkUpdates::no, command)) {
        return *stop;
    }
    CliReporter reporter(context.out, context.err);
    const ViewResult view = viewerlines(command.state, command.team, reporter);
    if (!view.status) return kFileError;
    context.out << kViewerHeading << '\n';
    for (const std::string& line : view.lines) reporter.addline(line);
    return kDone;
}

}  // namespace dp::cli
