// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/leaguemodel.h"

#include <algorithm>
#include <cstring>

#include "io/text.h"

namespace dp {

// Empties the league model and answers questions about its teams and rosters. The league-wide
// reset clears names, profile and prints, then runs the team and slot resets, so a decode starts
// with nothing left from the league before. The queries only read the model and count teams and
// slots from 1.
void TeamRecord::reset() {
    teamName.assign(kTeamNameWidth, '\0');
    rosterPos = 0;
    keyByte = 0;
    hasUpdate = false;
}

namespace {

// Sets name to kNameWidth NUL bytes; a name of that width already (as every slot's is, unless a
// caller changed it) is cleared where it lies, without the string's general replace.
void clearname(std::string& name) {
    if (name.size() == kNameWidth) {
        std::memset(name.data(), 0, kNameWidth);
    } else {
        name.assign(kNameWidth, '\0');
    }
}

}  // namespace

void RosterSlot::reset() {
    playerId = 0;
    positionCode = 0;
    clearname(firstName);
    clearname(lastName);
    namePos = 0;
    positionPos = 0;
}

void LeagueModel::reset() {
    leagueBase.clear();
    leagueFilePath.clear();
    playerFilePath.clear();
    leagueName.clear();
    leagueTitle.clear();
    profile = LeagueProfile{};
    teamCount = 0;
    teamList.clear();
    leagueFilePrint = io::ContentsPrint{};
    playerFilePrint = io::ContentsPrint{};
    rostersWritten = false;
    // The roster decoder takes a nonzero rosterPos as a sign that the team's roster was already
    // read, so it must be 0 here.
    for (TeamRecord& team : teams) team.reset();
    for (auto& slots : roster) {
        for (RosterSlot& slot : slots) slot.reset();
    }
}

// Counts the team chunks decoded, which can differ from the number the header's size code gives
// (declaredteamcount).
int selectableteamcount(const LeagueModel& league) {
    return static_cast<int>(std::min<std::size_t>(league.teamList.size(), kMaxTeams));
}

bool isselectableteam(const LeagueModel& league, int t) {
    return t >= 1 && t <= selectableteamcount(league);
}

int declaredteamcount(const LeagueModel& league) {
    return std::min(league.teamCount, kMaxTeams);
}

bool isdeclaredteam(const LeagueModel& league, int t) {
    return t >= 1 && t <= declaredteamcount(league);
}

int playercount(const LeagueModel& league, int t) {
    int players = 0;
    // Id 0 is an empty slot; a player listed twice counts twice.
    for (int s = 1; s <= kSlots; ++s) players += league.slot(t, s).playerId != 0;
    return players;
}

// Sorting drops the slot order, so rosters holding the same ids give equal arrays. Empty slots
// come first: with 60 players, the first three entries are 0.
std::array<std::uint16_t, kSlots> sortedrosterids(const LeagueModel& league, int t) {
    std::array<std::uint16_t, kSlots> ids{};
    for (int s = 1; s <= kSlots; ++s)
        ids[static_cast<std::size_t>(s - 1)] = league.slot(t, s).playerId;
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string trimmedteamname(const TeamRecord& team) {
    return io::withouttrailingblanks(team.teamName);
}

}  // namespace dp
