// SPDX-License-Identifier: GPL-3.0-or-later
// A believable made-up league for new users to try DepthPost on: team names, full rosters
// with player names, positions and jerseys, in any of the three format versions.
#pragma once

#include <cstdint>
#include <string>

#include "io/status.h"

namespace dp {

struct SampleLeague {
    std::string leagueBytes;  // the .lge file
    std::string playerBytes;  // the .pyr file
};

// teams: 8, 10, 12, 18, 28 or 30; formatVersion 1, 2 or 3. With one standard library the same
// arguments give the same bytes; another may give another league, since the draws go through
// its distributions and std::shuffle.
SampleLeague makesampleleague(const std::string& title, int teams, int formatVersion,
                              std::uint32_t seed);

// Writes folder + name + ".lge" and ".pyr" (replacing files of those names).
Status writesampleleague(const std::string& folder, const std::string& name, int teams,
                         int formatVersion, std::uint32_t seed);

}  // namespace dp
