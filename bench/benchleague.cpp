// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchleague.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "io/files.h"
#include "league/leaguebuilder.h"
#include "league/leaguefile.h"
#include "league/sampleleague.h"
#include "updates/updatefile.h"

namespace dp::bench {
namespace {

// A league of teams full rosters (teams one of 8, 10, 12, 18, 28, 30, or 2 in a league of 8)
// whose players are spread evenly over a player file of records records.
SampleLeague makebenchleague(int teams, int records) {
    const int sizeCode = std::max(0, sizecodeofteamcount(teams));
    LeagueFileBuilder builder(3);
    builder.title("Benchmark League").sizeCode(static_cast<std::uint8_t>(sizeCode));
    PlayerFileBuilder players(63);
    players.substitution(shuffledsubstitution(3)).lastId(static_cast<std::uint16_t>(99 + records));
    const int step = std::max(1, (records - 1) / (teams * 63));
    for (int t = 1; t <= teams; ++t) {
        builder.teamChunk(t, "Team " + std::to_string(t));
        RosterIds ids{};
        RosterJerseys jerseys{};
        for (int s = 0; s < 63; ++s) {
            const auto id = static_cast<std::uint16_t>(100 + ((t - 1) * 63 + s) * step);
            ids[static_cast<std::size_t>(s)] = id;
            jerseys[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s + 1);
            players.player({id, static_cast<std::uint8_t>(s % 15), "First" + std::to_string(s),
                            "Last" + std::to_string(t)});
        }
        builder.chunk("STAT", std::string(4000, static_cast<char>(t)));
        builder.rosterChunk(t, static_cast<std::uint8_t>(t * 7 + 3), ids, jerseys);
    }
    return SampleLeague{builder.bytes(), players.bytes()};
}

BenchLeague writebenchleague() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "depthpost-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    BenchLeague league{pattern + "/", pattern + "/bench.lge", pattern + "/bench.pyr"};

    int teams = 30;
    int records = 65000;
    if (const char* size = std::getenv("DEPTHPOST_BENCH_LEAGUE")) {
        if (std::sscanf(size, "%d:%d", &teams, &records) != 2 || teams < 1 || teams > 30 ||
            records < std::max(256, teams * 63) || records > 65400) {
            std::fprintf(stderr, "DEPTHPOST_BENCH_LEAGUE=%s: give TEAMS:RECORDS\n", size);
            std::exit(2);
        }
    }
    league.teams = teams;
    const SampleLeague files = teams == 30 && records == 65000
                                   ? makelargeleague("Benchmark League", 3)
                                   : makebenchleague(teams, records);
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

bool plainread(const std::string& path, std::unique_ptr<char[]>& bytes, std::size_t& size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    size = ok ? static_cast<std::size_t>(info.st_size) : 0;
    bytes.reset(new char[size + 1]);
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t got = ::read(fd, bytes.get() + done, size - done);
        ok = got > 0;
        if (ok) done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return ok;
}

void writeupdatefiles(const std::string& folder) {
    const BenchLeague& files = benchleague();
    auto league = std::make_unique<LeagueModel>();
    PlayerCodeTable codes;
    std::string leagueBytes;
    if (readleaguefile(files.leaguePath, *league, codes).outcome != OpenOutcome::loaded ||
        !io::readwholefile(files.leaguePath, leagueBytes) || !io::makefolders(folder)) {
        std::abort();
    }
    for (int t = 1; t <= files.teams; ++t) {
        const TeamRecord& team = league->team(t);
        const UpdateContents stored = decodeupdatefile(
            std::string_view(leagueBytes)
                .substr(static_cast<std::size_t>(team.rosterPos - 1), kRosterBlockBytes),
            t, team.keyByte);
        UpdateContents update;
        for (int slot = 1; slot <= kSlots; ++slot) {
            const int from = kSlots + 1 - slot;
            const auto i = static_cast<std::size_t>(slot);
            const RosterSlot& player = league->slot(t, from);
            update.ids[i] = player.playerId;
            update.jerseys[i] = stored.jerseys[static_cast<std::size_t>(from)];
            update.positions[i] = player.positionCode;
            update.firstNames[i] = player.firstName;
            update.lastNames[i] = player.lastName;
            if (from % 5 == 0) {
                update.positions[i] = static_cast<std::uint8_t>((player.positionCode + 1) % 15);
                update.lastNames[i] = std::string("Renamed\0\0\0\0\0\0", 13);
            }
        }
        const std::string path = io::withslash(folder) + updatefilename(league->leagueName, t);
        if (!io::writewholefile(path, encodeupdatefile(update, t, team.keyByte))) std::abort();
    }
}

}  // namespace dp::bench
