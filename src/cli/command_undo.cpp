// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli undo: the last update run undone. Its argument and options are in the table of
// cli.cpp.
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "program/runlines.h"
#include "updates/undorun.h"

namespace dp::cli {

int commandundo(CommandContext& context) {
    ParsedArguments parsed;
    // Undo works from the backups and their record alone: the league is not read, so a league
    // file that the game left damaged or empty can be undone too.
    LeaguePath league;
    if (auto stop = parseleaguepath(parsed, context, league)) return *stop;
    CliReporter reporter(context.out, context.err);
    const UndoTarget target = undotargetofpath(league.path, league.backupFolder);
    const UndoResult undone =
        UndoRun(target, reporter, parsed.isset("force") ? IfNewer::keepAndRestore : IfNewer::refuse)
            .run();
    // The window's line.
    if (undone.restored) reporter.addline(undoneline(target));
    if (undone.newerFiles) {
        reporter.messagebox(kProgramTitle,
                            undone.status.message() +
                                " Nothing was restored; give --force to undo the update anyway.",
                            BoxIcon::warning);
    }
    if (undone.restored && !undone.kept.league.empty()) {
        reporter.messagebox(kProgramTitle,
                            "The league was undone. The files it replaced are kept as " +
                                undone.kept.league + " and " + undone.kept.player + ".",
                            BoxIcon::none);
    }
    return undone.status ? kDone : kFileError;
}

}  // namespace dp::cli
