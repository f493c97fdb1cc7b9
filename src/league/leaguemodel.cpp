#include "league/leaguemodel.h"

namespace dp {

std::string trimmedteamname(const TeamRecord& team) {
    std::string name = team.teamName;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace dp
