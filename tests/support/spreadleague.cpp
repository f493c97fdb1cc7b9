// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/spreadleague.h"

#include <algorithm>

#include "league/format.h"
#include "league/leaguebuilder.h"

namespace dp::test {

SampleLeague makespreadleague(const std::string& title, int teams, int records,
                              std::uint32_t seed) {
    constexpr int kVersion = 3;
    const FormatVersion& version = formatversion(kVersion);
    LeagueFileBuilder builder(kVersion);
    builder.title(title).sizecode(
        static_cast<std::uint8_t>(std::max(0, sizecodeofteamcount(teams))));
    PlayerFileBuilder players(version.recordSize);
    // Record r is player r + 99's: the file holds every record up to the last player's.
    players.substitution(shuffledsubstitution(seed))
        .lastid(static_cast<std::uint16_t>(99 + records));
    // Spread the players over the whole file so that reads and writes touch all of it.
    const int step = std::max(1, (records - 1) / (teams * kSlots));
    for (int t = 1; t <= teams; ++t) {
        builder.teamchunk(t, "Team " + std::to_string(t));
        RosterIds ids{};
        RosterJerseys jerseys{};
        for (int s = 0; s < kSlots; ++s) {
            const auto id = static_cast<std::uint16_t>(100 + ((t - 1) * kSlots + s) * step);
            ids[static_cast<std::size_t>(s)] = id;
            jerseys[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s + 1);
            players.player({id, static_cast<std::uint8_t>(s % 15), "First" + std::to_string(s),
                            "Last" + std::to_string(t)});
        }
        builder.chunk("STAT", std::string(4000, static_cast<char>(t)));
        builder.rosterchunk(t, static_cast<std::uint8_t>(t * 7 + seed), ids, jerseys);
    }
    return SampleLeague{builder.bytes(), players.bytes()};
}

}  // namespace dp::test
