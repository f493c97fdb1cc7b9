// depthpost-cli scan LEAGUE [--in DIR]
#include "cli/cli.h"
#include "cli/options.h"
#include "updates/updatefile.h"

namespace dp::cli {

int commandscan(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli scan LEAGUE [--in DIR]";
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("LEAGUE"),
                                 QStringLiteral("The league file (.lge)."));
    parser.addOption({QStringLiteral("in"),
                      QStringLiteral("Folder scanned for DepthPost files (default: the current "
                                     "folder)."),
                      QStringLiteral("DIR")});
    if (auto stop = parsearguments(parser, context, 1, usage)) return *stop;

    ProgramState state;
    state.inputFolder = folderoption(parser, QStringLiteral("in"));
    if (auto stop = openleague(tostd(parser.positionalArguments().front()), state, context.err)) {
        return *stop;
    }
    if (Status scan = scanupdatefiles(state.league, state.inputFolder); !scan) {
        context.err << "DepthPost: " << scan.message() << '\n';
        return kFileError;
    }
    for (int t = 1; t <= kMaxTeams; ++t) {
        if (state.league.team(t).hasUpdate) context.out << t << '\n';
    }
    return kDone;
}

}  // namespace dp::cli
