// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/sampleleague.h"

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "io/files.h"
#include "io/text.h"
#include "league/format.h"
#include "league/leaguebuilder.h"
#include "league/leaguefile.h"

namespace dp {
namespace {

constexpr std::array<const char*, 30> kTeamNames = {
    "Harbor City Gulls",  "Red Mesa Coyotes",  "Pine Falls Loggers", "Iron Bay Anchors",
    "Cedar Rapids Owls",  "Granite Peaks",     "Bluewater Pike",     "Summit Ridge Elks",
    "Prairie Storm",      "Delta Riverhawks",  "Lakeshore Herons",   "Copper Hill Miners",
    "Northgate Wolves",   "Sandy Cove Crabs",  "Maple Grove Stags",  "Silver Lake Otters",
    "Thunder Basin",      "Canyon City Rams",  "Oak Valley Bison",   "Foxhollow Hounds",
    "Eastport Mariners",  "Westfield Hornets", "Highland Pipers",    "Riverbend Rafters",
    "Stonebridge Trolls", "Clearwater Cranes", "Ashford Falcons",    "Brookside Badgers",
    "Southport Sharks",   "Millbrook Moose"};

constexpr std::array<const char*, 40> kFirstNames = {
    "James", "Marcus", "Tyrell",      "Cody",    "Darius", "Evan",     "Jamal",   "Kyle",
    "Andre", "Brett",  "Carlos",      "Deshawn", "Ethan",  "Frank",    "Gavin",   "Hector",
    "Isaac", "Jordan", "Kevin",       "Lamar",   "Mason",  "Nate",     "Omar",    "Preston",
    "Quinn", "Reggie", "Sean",        "Trent",   "Victor", "Wade",     "Xavier",  "Zach",
    "Al",    "Bo",     "Christopher", "DeAndre", "Elijah", "Fernando", "Garrett", "Hunter"};

constexpr std::array<const char*, 48> kLastNames = {
    "Smith",   "Johnson",  "Williams", "Brown",  "Jones",      "Miller",    "Davis",
    "Wilson",  "Anderson", "Taylor",   "Thomas", "Moore",      "Jackson",   "Martin",
    "Lee",     "Thompson", "White",    "Harris", "Clark",      "Lewis",     "Robinson",
    "Walker",  "Young",    "Allen",    "King",   "Wright",     "Scott",     "Green",
    "Baker",   "Adams",    "Nelson",   "Hill",   "Campbell",   "Mitchell",  "Roberts",
    "Carter",  "Phillips", "Evans",    "Turner", "Torres",     "Parker",    "Collins",
    "Edwards", "Stewart",  "Morris",   "Okafor", "Vanderberg", "Montgomery"};

// Roster shape: positions of the 45 active slots, then others; codes 0..14.
constexpr std::array<std::uint8_t, 53> kRosterPositions = {
    0, 0, 0, 2,  2,  2,  1,  1,  4,  4,  4,  4,  4,  3,  3,  3,  7,  7, 7, 6, 6,  6,  5, 5, 8, 8, 8,
    9, 9, 9, 10, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 13, 14, 7, 6, 8, 10, 11, 2, 4, 9, 12};

std::uint8_t jerseyfor(std::uint8_t position, std::mt19937& random) {
    auto pick = [&](int low, int high) {
        return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(low, high)(random));
    };
    switch (position) {
        case 0:
            return pick(1, 19);
        case 1:
        case 2:
            return pick(20, 49);
        case 3:
            return pick(80, 89);
        case 4:
            return pick(80, 89) - (pick(0, 1) ? 70 : 0);
        case 5:
        case 6:
        case 7:
            return pick(50, 79);
        case 8:
        case 9:
            return pick(90, 99);
        case 10:
            return pick(50, 59);
        case 11:
        case 12:
            return pick(20, 49);
        default:
            return pick(1, 19);
    }
}

}  // namespace

SampleLeague makesampleleague(const std::string& title, int teams, int formatVersion,
                              std::uint32_t seed) {
    std::mt19937 random(seed);
    const int sizeCode = sizecodeofteamcount(teams);
    LeagueFileBuilder league(formatVersion);
    league.title(title.substr(0, kTitleWidth))
        .sizecode(static_cast<std::uint8_t>(sizeCode < 0 ? 0 : sizeCode));
    PlayerFileBuilder players(formatversion(formatVersion).recordSize);
    players.substitution(shuffledsubstitution(seed ^ 0x5eedu));

    // Team names drawn without repeats.
    std::vector<int> order(kTeamNames.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), random);

    std::uint16_t nextId = 100;
    for (int t = 1; t <= teams; ++t) {
        league.teamchunk(
            t, kTeamNames[static_cast<std::size_t>(order[static_cast<std::size_t>(t - 1)])]);
        RosterIds ids{};
        RosterJerseys jerseys{};
        const int filled = std::uniform_int_distribution<int>(47, 53)(random);
        for (int s = 0; s < filled; ++s) {
            const std::uint8_t position = kRosterPositions[static_cast<std::size_t>(s)];
            BuiltPlayer player;
            player.id = nextId++;
            player.positionCode = position;
            player.firstName = kFirstNames[std::uniform_int_distribution<std::size_t>(
                0, kFirstNames.size() - 1)(random)];
            player.lastName = kLastNames[std::uniform_int_distribution<std::size_t>(
                0, kLastNames.size() - 1)(random)];
            players.player(player);
            ids[static_cast<std::size_t>(s)] = player.id;
            jerseys[static_cast<std::size_t>(s)] = jerseyfor(position, random);
        }
        const auto key =
            static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
        league.chunk("GAME", std::string(24, '\0'));  // a chunk of another kind between teams
        league.rosterchunk(t, key, ids, jerseys, static_cast<std::uint8_t>(t));
    }
    // A pool of free agents after the rostered players.
    for (int i = 0; i < 40; ++i) {
        BuiltPlayer player;
        player.id = nextId++;
        player.positionCode =
            static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 14)(random));
        player.firstName = kFirstNames[std::uniform_int_distribution<std::size_t>(
            0, kFirstNames.size() - 1)(random)];
        player.lastName = kLastNames[std::uniform_int_distribution<std::size_t>(
            0, kLastNames.size() - 1)(random)];
        players.player(player);
    }
    return SampleLeague{league.bytes(), players.bytes()};
}

Status writesampleleague(const std::string& folder, const std::string& name, int teams,
                         int formatVersion, std::uint32_t seed) {
    std::string title = name == "sample" ? std::string("Sample League") : name;
    SampleLeague sample = makesampleleague(title, teams, formatVersion, seed);
    const std::string base = io::withseparator(folder) + name;
    if (Status status = io::writewholefile(base + ".lge", sample.leagueBytes); !status)
        return status;
    return io::writewholefile(base + ".pyr", sample.playerBytes);
}

}  // namespace dp
