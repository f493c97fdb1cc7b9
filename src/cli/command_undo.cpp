// depthpost-cli undo LEAGUE [--backup-dir DIR]
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "updates/backup.h"

namespace dp::cli {

int commandundo(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli undo LEAGUE [--backup-dir DIR]";
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("LEAGUE"),
                                 QStringLiteral("The league file (.lge)."));
    parser.addOption({QStringLiteral("backup-dir"),
                      QStringLiteral("Folder of the backups (default: as for apply)."),
                      QStringLiteral("DIR")});
    if (auto stop = parsearguments(parser, context, 1, usage)) return *stop;

    ProgramState state;
    if (auto stop = openleague(tostd(parser.positionalArguments().front()), state, context.err)) {
        return *stop;
    }
    if (parser.isSet(QStringLiteral("backup-dir"))) {
        setbackuppaths(state, folderoption(parser, QStringLiteral("backup-dir")));
    } else {
        setbackuppaths(state);
    }
    CliReporter reporter(context.out, context.err);
    return undolastupdate(state, reporter).status ? kDone : kFileError;
}

}  // namespace dp::cli
