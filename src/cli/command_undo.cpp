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
    UndoTarget target = undotargetofpath(league.path, league.backupFolder);
    if (parsed.isset("run")) {
        const std::optional<int> run = integeroption(parsed, "run", 0, context.err);
        if (!run) return kUsage;
        if (*run < 1) {
            context.err << "depthpost-cli: --run needs a run's number, 1 or more\n";
            return kUsage;
        }
        target.run = *run;
    }
    const UndoResult undone =
        UndoRun(target, reporter, parsed.isset("force") ? IfNewer::keepAndRestore : IfNewer::refuse)
            .run();
    // The window's line.
    if (undone.restored) reporter.addline(undoneline(target));
    if (undone.newerFiles) {
        reporter.messagebox(
            kProgramTitle,
            undone.status.message() +
                (target.run > 0 ? " Nothing was restored; give --force to put it back anyway."
                                : " Nothing was restored; give --force to undo the update "
                                  "anyway."),
            BoxIcon::warning);
    }
    if (undone.restored && !undone.kept.league.empty()) {
        reporter.messagebox(kProgramTitle, keptfilestext(target, undone.kept), BoxIcon::none);
    }
    return undone.status ? kDone : kFileError;
}

}  // namespace dp::cli
