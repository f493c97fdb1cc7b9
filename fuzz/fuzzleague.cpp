// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzzleague.h"

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "io/files.h"
#include "league/format.h"
#include "league/leaguebuilder.h"
#include "program/openleague.h"

namespace dp::fuzz {
namespace {

struct Team {
    RosterIds ids{};
    RosterJerseys jerseys{};
};

std::array<Team, 5> rosters() {
    std::array<Team, 5> teams{};
    auto put = [&](int t, int s, std::uint16_t id) {
        teams[static_cast<std::size_t>(t)].ids[static_cast<std::size_t>(s - 1)] = id;
        teams[static_cast<std::size_t>(t)].jerseys[static_cast<std::size_t>(s - 1)] =
            static_cast<std::uint8_t>(s + t);
    };
    for (int s = 1; s <= 20; ++s) put(1, s, static_cast<std::uint16_t>(99 + s));
    for (int s = 1; s <= 8; ++s) put(2, s, static_cast<std::uint16_t>(119 + s));
    put(2, 10, 60000);  // beyond the player file
    put(2, 12, 121);    // the player of slot 2 once more
    for (int s = 14; s <= 18; ++s) put(2, s, static_cast<std::uint16_t>(114 + s));
    for (int s = 1; s <= 63; ++s) put(3, s, static_cast<std::uint16_t>(139 + s));
    for (int s = 1; s <= 4; ++s) put(4, s, static_cast<std::uint16_t>(209 + s));
    put(4, 5, 50);  // below the first player record
    return teams;
}

void swapslots(Team& team, int a, int b) {
    std::swap(team.ids[static_cast<std::size_t>(a - 1)], team.ids[static_cast<std::size_t>(b - 1)]);
    std::swap(team.jerseys[static_cast<std::size_t>(a - 1)],
              team.jerseys[static_cast<std::size_t>(b - 1)]);
}

std::array<std::uint8_t, 256> substitution(int variant) {
    std::array<std::uint8_t, 256> table = shuffledsubstitution(variant == 0 ? 11 : 12);
    if (variant == 1) {
        // Later probes win: 13 and 'y' lose their stored forms to 14 and 'z'.
        table[13] = table[14];
        table['y'] = table['z'];
        for (int plain = 190; plain < 200; ++plain) table[plain] = table[plain + 10];
    }
    return table;
}

const char* const kFirstNames[] = {"Ray", "Tony", "Kyle", "Jay", "Zed", "Max", "Al"};
const char* const kLastNames[] = {"Young", "Lee", "Mayweather", "Smith", "Yz", "Brown"};

}  // namespace

LeagueFiles buildleague(int variant, bool owner) {
    const int format = variant == 0 ? 3 : 1;
    std::array<Team, 5> teams = rosters();
    std::map<std::uint16_t, BuiltPlayer> players;
    for (int t = 1; t <= 4; ++t) {
        for (std::uint16_t id : teams[static_cast<std::size_t>(t)].ids) {
            if (id < 100 || id > 355) continue;
            players[id] = BuiltPlayer{id, static_cast<std::uint8_t>(id % 15), kFirstNames[id % 7],
                                      kLastNames[id % 6]};
        }
    }
    if (owner) {
        for (int t = 1; t <= 4; ++t) {
            Team& team = teams[static_cast<std::size_t>(t)];
            swapslots(team, 1, 2);
            team.jerseys[2] = 99;
            const std::uint16_t renamed = team.ids[3];
            const std::uint16_t moved = team.ids[4];
            if (players.count(renamed)) players[renamed].lastName = "Owner";
            if (players.count(moved)) {
                players[moved].positionCode =
                    static_cast<std::uint8_t>((players[moved].positionCode + 1) % 15);
            }
        }
        swapslots(teams[2], 10, 12);
        for (int s = 1; s <= 31; ++s) swapslots(teams[3], s, 64 - s);
        swapslots(teams[4], 1, 5);
    }

    LeagueFileBuilder league(format);
    league.title("Fuzz League").sizecode(0);
    PlayerFileBuilder player(formatversion(format).recordSize);
    player.substitution(substitution(variant));
    for (const auto& entry : players) player.player(entry.second);
    const char* const names[] = {"", "Alpha", "Bravo", "Charlie", "Delta", "Echo"};
    for (int t = 1; t <= 5; ++t) league.teamchunk(t, names[t]);
    for (int t = 1; t <= 4; ++t) {
        league.chunk("MISC", std::string(16, static_cast<char>(0x40 + t)));
        const Team& team = teams[static_cast<std::size_t>(t)];
        league.rosterchunk(t, static_cast<std::uint8_t>(t * 53 + 9), team.ids, team.jerseys,
                           static_cast<std::uint8_t>(t));
    }
    league.trailing("tail");
    return {league.bytes(), player.bytes()};
}

const std::string& scratchfolder() {
    struct Folder {
        std::string path;
        Folder() {
            for (const char* base : {"/dev/shm", "/tmp"}) {
                std::string pattern = std::string(base) + "/depthpost-fuzz-XXXXXX";
                if (::mkdtemp(pattern.data()) != nullptr) {
                    path = pattern + "/";
                    return;
                }
            }
            std::abort();
        }
        ~Folder() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    };
    static const Folder folder;
    return folder.path;
}

void loadleague(const LeagueFiles& files, const std::string& folder, ProgramState& state) {
    const std::string base = folder + kLeagueName;
    if (!io::makefolders(folder + "in") || !io::writewholefile(base + ".lge", files.league) ||
        !io::writewholefile(base + ".pyr", files.player)) {
        std::abort();
    }
    // The fixed leagues hold ids the player file lacks on purpose, so opening one shows the box
    // of skipped parts; only the outcome tells whether the league loaded.
    NullReporter reporter;
    if (openleague(base + ".lge", state, folder + "backup/", reporter) != OpenOutcome::loaded) {
        std::abort();
    }
    state.inputFolder = folder + "in/";
    state.outputFolder = folder + "out/";
}

}  // namespace dp::fuzz
