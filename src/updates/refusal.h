// SPDX-License-Identifier: GPL-3.0-or-later
// Why an update file whose players differ from its team's roster was refused, in terms the
// commissioner can act on: which players differ (a trade the owner has not seen yet), or that
// the file's ids only make sense under another key byte (a file made from another copy of
// the league) or hold another team's players (the owner picked the wrong team), or that they
// match no team at all (another league or season).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/leaguemodel.h"
#include "league/playercodes.h"

namespace dp {

struct Refusal {
    // The file's ids, read with the team's key byte, that are not on the team's roster, and
    // the roster's ids that the file lacks: multiset differences, zeros left out, ascending,
    // an id once per occurrence beyond the other side's.
    std::vector<std::uint16_t> unexpected;
    std::vector<std::uint16_t> missing;
    // Another team of the league whose players the file holds exactly (in any order), or 0.
    int belongsToTeam = 0;
    // The key byte the file was made with, when its ids hold exactly the players of this team
    // (or of belongsToTeam) under a key byte other than the league's for that team.
    std::optional<std::uint8_t> madeWithKey;
    // No team matches under any key, and fewer than half of the team's players are in the
    // file: it was made from another league or season.
    bool otherLeague = false;
};

// Compares the ids of update file bytes (its first 126 bytes; missing bytes count as zeros)
// for team t with the roster of team t in league, and tries all 256 key bytes against every
// team 1..teamCount: team t first, then the other teams under their own key byte, then under
// any other; teams whose roster is empty are not taken for another team's file.
// REQUIRES: 1 <= t <= min(teamCount, 30).
Refusal explainrefusal(const LeagueModel& league, int t, std::string_view fileBytes);

// "Last, First" of a player's two 13-byte names as the refusal's lines name him: each cut as the
// viewer cuts it (cutname), without the blanks at its end, also when it fills its 13 bytes.
std::string listedname(std::string_view first, std::string_view last);

// The name of player id as "Last, First" (each name cut as the viewer cuts it, trailing blanks
// removed): from the model's roster slots when a roster holds the id, else from its record in
// playerBytes (the league's player file, decoded with codes); nothing when neither has it.
std::optional<std::string> playername(const LeagueModel& league, const PlayerCodeTable& codes,
                                      std::string_view playerBytes, std::uint16_t id);

// The message-list lines that explain refusal of team t's file, each beginning with two
// blanks: one sentence for a file made with another key byte, of another team or from another
// league or season, else one line per differing id with the player's name (playername).
std::vector<std::string> refusallines(const Refusal& refusal, const LeagueModel& league, int t,
                                      const PlayerCodeTable& codes, std::string_view playerBytes);

}  // namespace dp
