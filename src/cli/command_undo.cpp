// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli undo LEAGUE [--backup-dir DIR] [--force]
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "updates/undorun.h"

namespace dp::cli {

int commandundo(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli undo LEAGUE [--backup-dir DIR] [--force]";
    QCommandLineParser parser;
    const QString force = QStringLiteral("force");
    parser.addOption({force, QStringLiteral("Undo also when the game has rewritten the league "
                                            "since the update; the files as they are then are "
                                            "kept beside the backups (.replaced).")});
    LeagueCommand command;
    if (auto stop =
            parseleaguecommand(parser, context, usage, kBackupFolder | kHoldLeague, command)) {
        return *stop;
    }
    CliReporter reporter(context.out, context.err);
    const UndoResult undone = undolastupdate(
        command.state, reporter, parser.isSet(force) ? OverNewer::restore : OverNewer::refuse);
    if (undone.newerFiles) {
        reporter.messagebox(kProgramTitle,
                            undone.status.message() +
                                " Nothing was restored; give --force to undo the update anyway.",
                            BoxIcon::warning);
    }
    return undone.status ? kDone : kFileError;
}

}  // namespace dp::cli
