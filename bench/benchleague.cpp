#include "benchleague.h"

#include <cstdlib>
#include <filesystem>

#include "io/files.h"
#include "league/leaguebuilder.h"

namespace dp::bench {
namespace {

BenchLeague writebenchleague() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "depthpost-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    BenchLeague league{pattern + "/", pattern + "/bench.lge", pattern + "/bench.pyr"};

    LeagueFileBuilder builder(3);
    builder.title("Benchmark League").sizeCode(5);
    PlayerFileBuilder players(63);
    players.substitution(shuffledsubstitution(3)).lastId(65099);  // 65,000 player records
    for (int t = 1; t <= 30; ++t) {
        builder.teamChunk(t, "Team " + std::to_string(t));
        RosterIds ids{};
        RosterJerseys jerseys{};
        for (int s = 0; s < 63; ++s) {
            // Spread the players over the whole file so that reads touch all of it.
            const auto id = static_cast<std::uint16_t>(100 + (t - 1) * 63 * 34 + s * 34);
            ids[static_cast<std::size_t>(s)] = id;
            jerseys[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s + 1);
            players.player({id, static_cast<std::uint8_t>(s % 15), "First" + std::to_string(s),
                            "Last" + std::to_string(t)});
        }
        builder.chunk("STAT", std::string(4000, '\x11'));
        builder.rosterChunk(t, static_cast<std::uint8_t>(t * 7), ids, jerseys);
    }
    if (!io::writewholefile(league.leaguePath, builder.bytes()) ||
        !io::writewholefile(league.playerPath, players.bytes())) {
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
