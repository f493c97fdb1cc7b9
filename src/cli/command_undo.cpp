// depthpost-cli undo LEAGUE [--backup-dir DIR]
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "updates/backup.h"

namespace dp::cli {

int commandundo(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli undo LEAGUE [--backup-dir DIR]";
    QCommandLineParser parser;
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parser, context, usage, kBackupFolder, command)) {
        return *stop;
    }
    CliReporter reporter(context.out, context.err);
    return undolastupdate(command.state, reporter).status ? kDone : kFileError;
}

}  // namespace dp::cli
