// depthpost-cli view LEAGUE --team N [--in DIR]
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/options.h"
#include "cli/teamoption.h"
#include "updates/viewer.h"

namespace dp::cli {

int commandview(CommandContext& context) {
    static constexpr const char* usage = "depthpost-cli view LEAGUE --team N [--in DIR]";
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("LEAGUE"),
                                 QStringLiteral("The league file (.lge)."));
    parser.addOption({QStringLiteral("team"),
                      QStringLiteral("The team: its place in the team list, the first being 1."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("in"),
                      QStringLiteral("Folder that holds the DepthPost files (default: the current "
                                     "folder)."),
                      QStringLiteral("DIR")});
    if (auto stop = parsearguments(parser, context, 1, usage)) return *stop;

    ProgramState state;
    state.inputFolder = folderoption(parser, QStringLiteral("in"));
    if (auto stop = openleague(tostd(parser.positionalArguments().front()), state, context.err)) {
        return *stop;
    }
    const auto team = teamoption(parser, state, context.err);
    if (!team) return kUsage;
    CliReporter reporter(context.out, context.err);
    const ViewResult view = listupdatefile(state, *team, reporter);
    if (!view.status) return kFileError;
    context.out << kViewerHeading << '\n';
    for (const std::string& line : view.lines) reporter.addline(line);
    return kDone;
}

}  // namespace dp::cli
