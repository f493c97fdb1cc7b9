// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchleague.h"

#include <cstdlib>
#include <filesystem>

#include "io/files.h"
#include "league/sampleleague.h"

namespace dp::bench {
namespace {

BenchLeague writebenchleague() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "depthpost-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    BenchLeague league{pattern + "/", pattern + "/bench.lge", pattern + "/bench.pyr"};

    const SampleLeague files = makelargeleague("Benchmark League", 3);
    if (!io::writewholefile(league.leaguePath, files.leagueBytes) ||
        !io::writewholefile(league.playerPath, files.playerBytes)) {
        std::abort();
    }
    return league;
}

}  // namespace

// Removes the benchmark's folder when the program ends.
struct RemovedAtExit {
    std::string folder;
    ~RemovedAtExit() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

const BenchLeague& benchleague() {
    static const BenchLeague league = writebenchleague();
    static const RemovedAtExit cleanup{league.folder};
    return league;
}

}  // namespace dp::bench
