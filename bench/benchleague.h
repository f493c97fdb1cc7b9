// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark league: 30 teams with full rosters and a player file of 65,000 records,
// written once into a temporary folder, and the update files of its teams. The environment
// variable DEPTHPOST_BENCH_LEAGUE=TEAMS:RECORDS (such as 12:10000) makes another size of it,
// its players spread over the whole player file all the same (scripts/bench --scaling).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace dp::bench {

struct BenchLeague {
    std::string folder;      // with a trailing '/'
    std::string leaguePath;  // folder + "bench.lge"
    std::string playerPath;  // folder + "bench.pyr"
    int teams = 30;
};

// Writes the league (once per process) and returns where it is.
const BenchLeague& benchleague();

// Writes into folder (made when missing) one update file for each of the league's teams:
// the team's roster in reverse order, every fifth player renamed and moved to another position.
void writeupdatefiles(const std::string& folder);

// A plain read of the whole file at path, with bare system calls into a buffer that is not
// filled first: the baseline every read of DepthPost is measured against. False on failure.
bool plainread(const std::string& path, std::unique_ptr<char[]>& bytes, std::size_t& size);

}  // namespace dp::bench
