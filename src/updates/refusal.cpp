// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/refusal.h"

#include <algorithm>
#include <array>

#include "io/text.h"
#include "league/format.h"
#include "league/playerfile.h"
#include "updates/updatefile.h"
#include "updates/viewer.h"

namespace dp {
namespace {

using Ids = std::array<std::uint16_t, kSlots>;

// Only the first key of the roster block's running key (scramblekey) matters, not which team
// and key byte gave it, so the 256 first keys cover every key byte of every team.

// The key byte that gives team t the first key start.
std::uint8_t keyofstart(int t, int start) {
    return static_cast<std::uint8_t>((start - scramblekey(t) + 256) % 256);
}

// The 63 ids of the file's roster block descrambled from the first key start, sorted.
Ids sortedids(std::string_view bytes, int start) {
    const std::string block =
        plainrosterblock(bytes, static_cast<std::uint8_t>(start), kRosterIdBytes);
    Ids ids{};
    for (int s = 1; s <= kSlots; ++s) ids[static_cast<std::size_t>(s - 1)] = rosterid(block, s);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The non-zero values of sorted a that sorted b lacks, once per occurrence beyond b's.
std::vector<std::uint16_t> difference(const Ids& a, const Ids& b) {
    std::vector<std::uint16_t> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    out.erase(std::remove(out.begin(), out.end(), std::uint16_t{0}), out.end());
    return out;
}

}  // namespace

std::string listedname(std::string_view first, std::string_view last) {
    return io::withouttrailingblanks(cutname(last)) + ", " +
           io::withouttrailingblanks(cutname(first));
}

Refusal explainrefusal(const LeagueModel& league, int t, std::string_view fileBytes) {
    Refusal refusal;
    const int teams = declaredteamcount(league);
    std::array<Ids, kMaxTeams + 1> rosters{};
    for (int u = 1; u <= teams; ++u)
        rosters[static_cast<std::size_t>(u)] = sortedrosterids(league, u);
    const Ids& roster = rosters[static_cast<std::size_t>(t)];

    const int ownStart = scramblekey(t, league.team(t).keyByte);
    std::vector<Ids> read(256);
    for (int start = 0; start < 256; ++start) {
        read[static_cast<std::size_t>(start)] = sortedids(fileBytes, start);
    }
    const Ids& asread = read[static_cast<std::size_t>(ownStart)];
    refusal.unexpected = difference(asread, roster);
    refusal.missing = difference(roster, asread);

    // The first start under which the file holds exactly team u's players, or -1.
    auto matching = [&](int u) {
        const Ids& players = rosters[static_cast<std::size_t>(u)];
        for (int start = 0; start < 256; ++start) {
            if (read[static_cast<std::size_t>(start)] == players) return start;
        }
        return -1;
    };
    auto found = [&](int u, int start) {
        const std::uint8_t key = keyofstart(u, start);
        if (u != t) refusal.belongsToTeam = u;
        if (key != league.team(u).keyByte) refusal.madeWithKey = key;
    };

    if (const int start = matching(t); start >= 0) {
        found(t, start);
        return refusal;
    }
    int other = 0;
    int otherStart = -1;
    for (int u = 1; u <= teams; ++u) {
        if (u == t || playercount(league, u) == 0) continue;
        const int start = matching(u);
        if (start < 0) continue;
        // A file of the league as it is now (its own key byte) wins over another copy's.
        const int own = scramblekey(u, league.team(u).keyByte);
        if (read[static_cast<std::size_t>(own)] == rosters[static_cast<std::size_t>(u)]) {
            found(u, own);
            return refusal;
        }
        if (other == 0) {
            other = u;
            otherStart = start;
        }
    }
    if (other != 0) {
        found(other, otherStart);
        return refusal;
    }
    const int common = playercount(league, t) - static_cast<int>(refusal.missing.size());
    refusal.otherLeague = 2 * common < playercount(league, t);
    return refusal;
}

std::optional<std::string> playername(const LeagueModel& league, const PlayerCodeTable& codes,
                                      std::string_view playerBytes, std::uint16_t id) {
    if (id == 0) return std::nullopt;
    for (int u = 1; u <= kMaxTeams; ++u) {
        for (int s = 1; s <= kSlots; ++s) {
            const RosterSlot& slot = league.slot(u, s);
            if (slot.playerId == id && slot.namePos != 0) {
                return listedname(slot.firstName, slot.lastName);
            }
        }
    }
    const std::string_view block = playernameblock(playerBytes, id, league.profile.recordSize);
    if (block.empty()) return std::nullopt;
    std::string first;
    std::string last;
    decodeplayernames(block, codes, first, last);
    return listedname(first, last);
}

std::vector<std::string> refusallines(const Refusal& refusal, const LeagueModel& league, int t,
                                      const PlayerCodeTable& codes, std::string_view playerBytes) {
    std::vector<std::string> lines;
    const std::string again = "  The owner should make the file again from the current league.";
    if (refusal.belongsToTeam != 0) {
        const int u = refusal.belongsToTeam;
        std::string line = "  The file holds exactly the players of " +
                           trimmedteamname(league.team(u)) + " (team " + std::to_string(u) +
                           ", whose file is " + updatefilename(league.leagueName, u) + ")";
        if (refusal.madeWithKey) {
            // Plain words first; the key numbers only for whoever wants to look deeper.
            line +=
                ": the owner picked the wrong team in another copy of the league, an older "
                "or newer download of it (read with key byte " +
                std::to_string(*refusal.madeWithKey) +
                "; this league's key byte for that team is " +
                std::to_string(league.team(u).keyByte) + ").";
            lines.push_back(line);
            lines.push_back(again);
        } else {
            lines.push_back(line + ": the owner picked the wrong team.");
        }
        return lines;
    }
    if (refusal.madeWithKey) {
        lines.push_back(
            "  The file was made from another copy of the league (an older or newer download of "
            "it): it holds exactly the team's players (read with key byte " +
            std::to_string(*refusal.madeWithKey) + "; this league's key byte for the team is " +
            std::to_string(league.team(t).keyByte) + ").");
        lines.push_back(again);
        return lines;
    }
    if (refusal.otherLeague) {
        const int rosterPlayers = playercount(league, t);
        const int common = rosterPlayers - static_cast<int>(refusal.missing.size());
        lines.push_back(
            "  The file was made from another league or season: its players match no team of "
            "this league under any key byte, and it holds only " +
            std::to_string(common) + " of the team's " + std::to_string(rosterPlayers) +
            " players.");
        lines.push_back(again);
        return lines;
    }
    auto listed = [&](const std::string& what, std::uint16_t id) {
        const std::optional<std::string> name = playername(league, codes, playerBytes, id);
        lines.push_back("  " + what + ": player " + std::to_string(id) + " (" +
                        (name ? *name : std::string("not in the player file")) + ")");
    };
    for (std::uint16_t id : refusal.unexpected) listed("In the file, not on the team's roster", id);
    for (std::uint16_t id : refusal.missing) listed("On the team's roster, not in the file", id);
    return lines;
}

}  // namespace dp
