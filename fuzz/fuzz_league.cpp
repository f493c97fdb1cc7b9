// SPDX-License-Identifier: GPL-3.0-or-later
// The league reader over arbitrary bytes. The input's first byte chooses the player file:
// even: a fixed well-formed player file of the matching record size; odd: the input is split
// at a point its second byte chooses, league file first, player file after.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "league/format.h"
#include "league/leaguebuilder.h"
#include "league/leaguefile.h"

namespace {

const std::string& playerfile(std::uint8_t recordSize) {
    static const std::string small = [] {
        dp::PlayerFileBuilder builder(dp::formatversion(1).recordSize);
        builder.substitution(dp::shuffledsubstitution(1)).lastid(600);
        return builder.bytes();
    }();
    static const std::string large = [] {
        dp::PlayerFileBuilder builder(dp::formatversion(3).recordSize);
        builder.substitution(dp::shuffledsubstitution(2)).lastid(600);
        return builder.bytes();
    }();
    return recordSize == dp::formatversion(3).recordSize ? large : small;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string_view league = input;
    std::string_view player;
    if (data[0] & 1) {
        const std::size_t split = input.size() * data[1] / 255;
        league = input.substr(0, split);
        player = input.substr(split);
    } else {
        const dp::FormatVersion* format =
            dp::formatofmagic(league.substr(0, std::min(league.size(), dp::kMagicBytes)));
        player =
            playerfile(format != nullptr ? format->recordSize : dp::formatversion(1).recordSize);
    }
    dp::LeagueModel model;
    dp::PlayerCodeTable codes;
    dp::OpenResult result = dp::decodeleague("fuzz.lge", league, "fuzz.pyr", player, model, codes);
    if (result.outcome != dp::OpenOutcome::loaded) {
        check(!result.message.empty());
        return 0;
    }
    // What the model holds must be consistent with the files it came from.
    check(model.teamCount > 0);
    check(model.leagueTitle.size() <= dp::kTitleWidth);
    for (const std::string& name : model.teamList) check(name.size() <= dp::kTeamListWidth);
    for (int t = 1; t <= dp::kMaxTeams; ++t) {
        const dp::TeamRecord& team = model.team(t);
        check(team.teamName.size() == dp::kTeamNameWidth);
        if (team.rosterPos != 0) {
            check(team.rosterPos >= 11 && team.rosterPos - 1 + dp::kRosterBlockBytes <=
                                              static_cast<std::int64_t>(league.size()));
        }
        for (int s = 1; s <= dp::kSlots; ++s) {
            const dp::RosterSlot& slot = model.slot(t, s);
            check(slot.firstName.size() == dp::kNameWidth &&
                  slot.lastName.size() == dp::kNameWidth);
            if (slot.namePos != 0) {
                check(slot.playerId >= 100);
                check(slot.positionPos == slot.namePos + dp::kPositionInBlock);
                check(slot.namePos - 1 + dp::kNameBlock <=
                      static_cast<std::int64_t>(player.size()));
            }
        }
    }
    return 0;
}
