// depthpost-cli create LEAGUE --team N [--out DIR]
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "cli/teamoption.h"
#include "updates/makeupdatefile.h"

namespace dp::cli {

int commandcreate(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli create LEAGUE --team N [--out DIR]";
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("LEAGUE"),
                                 QStringLiteral("The league file (.lge)."));
    parser.addOption({QStringLiteral("team"),
                      QStringLiteral("The team: its place in the team list, the first being 1."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("out"),
                      QStringLiteral("Folder the DepthPost file is written to (default: the "
                                     "current folder)."),
                      QStringLiteral("DIR")});
    if (auto stop = parsearguments(parser, context, 1, usage)) return *stop;

    ProgramState state;
    state.outputFolder = folderoption(parser, QStringLiteral("out"));
    if (auto stop = openleague(tostd(parser.positionalArguments().front()), state, context.err)) {
        return *stop;
    }
    const auto team = teamoption(parser, state, context.err);
    if (!team) return kUsage;
    CliReporter reporter(context.out, context.err);
    return makeupdatefile(state, *team, reporter).status ? kDone : kFileError;
}

}  // namespace dp::cli
