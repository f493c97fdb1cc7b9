// SPDX-License-Identifier: GPL-3.0-or-later
// Leagues as large as DepthPost meets, for the benchmarks and the stress tests (not the shipped
// program): full rosters whose players are spread evenly over a large player file, built by the
// league builder from the format table alone.
#pragma once

#include <cstdint>
#include <string>

#include "league/sampleleague.h"

namespace dp::test {

// teams teams (a team count of the table) of 63 players each, spread over a player file of
// records records (format version 3), with a 4000-byte chunk of another kind before each roster;
// seed chooses the player file's substitution and the teams' keys.
SampleLeague makespreadleague(const std::string& title, int teams, int records, std::uint32_t seed);

// The largest: 30 teams over 65,000 records.
inline SampleLeague makelargeleague(const std::string& title, std::uint32_t seed) {
    return makespreadleague(title, 30, 65000, seed);
}

}  // namespace dp::test
