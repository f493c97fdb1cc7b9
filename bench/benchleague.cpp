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
#include "io/text.h"
#include "league/leaguebuilder.h"
#include "league/leaguefile.h"
#include "league/sampleleague.h"
#include "support/spreadleague.h"
#include "updates/updatefile.h"

namespace dp::bench {
namespace {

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
    const SampleLeague files = test::makespreadleague("Benchmark League", teams, records, 3);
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
        const std::string path = io::withseparator(folder) + updatefilename(league->leagueName, t);
        if (!io::writewholefile(path, encodeupdatefile(update, t, team.keyByte))) std::abort();
    }
}

}  // namespace dp::bench
