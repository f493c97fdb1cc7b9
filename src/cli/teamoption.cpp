/*
 * Turns --team into a team number in two stages: integeroption reads the value, then it is
 * compared with the open league's team list, so the league must be in state before the call.
 */
#include "cli/teamoption.h"

#include <algorithm>

#include "cli/options.h"

namespace dp::cli {

std::optional<int> teamoption(const QCommandLineParser& parser, const ProgramState& state,
                              std::ostream& err) {
    const QString name = QStringLiteral("team");
    if (!parser.isSet(name)) {
        err << "depthpost-cli: --team N is required\n";
        return std::nullopt;
    }
    auto team = integeroption(parser, name, 0, err);
    if (!team) return std::nullopt;
    // Capped before the cast to int; an empty list gives 0, so every number is refused.
    const int teams =
        static_cast<int>(std::min<std::size_t>(state.league.teamList.size(), kMaxTeams));
    if (*team < 1 || *team > teams) {
        err << "depthpost-cli: --team must be a team of the league: 1 to " << teams << '\n';
        return std::nullopt;
    }
    return team;
}

}  // namespace dp::cli
