// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark league: 30 teams with full rosters and a player file of 65,000 records,
// written once into a temporary folder.
#pragma once

#include <string>

namespace dp::bench {

struct BenchLeague {
    std::string folder;      // with a trailing '/'
    std::string leaguePath;  // folder + "bench.lge"
    std::string playerPath;  // folder + "bench.pyr"
};

// Writes the league (once per process) and returns where it is.
const BenchLeague& benchleague();

}  // namespace dp::bench
