// depthpost-cli apply LEAGUE [--in DIR] [--backup-dir DIR] [--no-verify] [--no-name-changes]
//                            [--no-position-changes] [--dry-run]
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "updates/applyupdates.h"

namespace dp::cli {

int commandapply(CommandContext& context) {
    static constexpr const char* usage =
        "depthpost-cli apply LEAGUE [--in DIR] [--backup-dir DIR] [--no-verify] "
        "[--no-name-changes] [--no-position-changes] [--dry-run]";
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("no-verify"),
                      QStringLiteral("Apply files whose players differ from the league's.")});
    parser.addOption({QStringLiteral("no-name-changes"),
                      QStringLiteral("Write no names into the player file.")});
    parser.addOption({QStringLiteral("no-position-changes"),
                      QStringLiteral("Write no positions into the player file.")});
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Check and tell what would change; write nothing.")});
    LeagueCommand command;
    if (auto stop = parseleaguecommand(parser, context, usage,
                                       kInFolder | kBackupFolder | kHoldLeague, command)) {
        return *stop;
    }
    ProgramState& state = command.state;
    state.verifyRosters = !parser.isSet(QStringLiteral("no-verify"));
    state.allowNameChanges = !parser.isSet(QStringLiteral("no-name-changes"));
    state.allowPositionChanges = !parser.isSet(QStringLiteral("no-position-changes"));
    CliReporter reporter(context.out, context.err);
    const ApplyMode mode =
        parser.isSet(QStringLiteral("dry-run")) ? ApplyMode::dryRun : ApplyMode::write;
    return applyupdatefiles(state, reporter, mode).status ? kDone : kFileError;
}

}  // namespace dp::cli
