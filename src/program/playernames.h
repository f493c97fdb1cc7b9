// SPDX-License-Identifier: GPL-3.0-or-later
// Players' names by id, for the lines and reports that put a name beside an id: "Last, First"
// as the refusal's lines write them, from the open league's rosters, else from the player file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "league/leaguemodel.h"
#include "league/playercodes.h"

namespace dp {

class PlayerNames {
  public:
    // playerBytes: the player file as the caller holds it. Empty: the league's player file is
    // read once, when an id is first asked for that no roster holds. league and codes must
    // outlive this object, and so must the bytes.
    PlayerNames(const LeagueModel& league, const PlayerCodeTable& codes,
                std::string_view playerBytes = {});

    // Player id's name: from the first slot of teams 1..30 that holds him and whose player was
    // read, else from his record in the player file; nullptr when neither has him (or id 0).
    // Each name is made once; the pointer stays valid while this object lives.
    const std::string* name(std::uint16_t id);
    // True when the player file is known to hold no record for id: it was read, and is too short
    // for his record (ids 1..99 have none). False for a player on a roster, and when the file
    // could not be read.
    bool notinplayerfile(std::uint16_t id);

  private:
    // The player file's bytes; empty when it could not be read.
    std::string_view playerbytes();
    // id's place in ids_, or -1 when no roster holds him.
    std::ptrdiff_t onroster(std::uint16_t id) const;

    const LeagueModel& league_;
    const PlayerCodeTable& codes_;
    // Every player whose slot was read, once: his id (ascending), the first slot that holds him
    // (in team and slot order), and his name once made.
    std::vector<std::uint16_t> ids_;
    std::vector<const RosterSlot*> slots_;
    std::vector<std::optional<std::string>> listed_;
    // The names of the players on no roster, as the player file has them (none: it has not).
    std::map<std::uint16_t, std::optional<std::string>> others_;
    std::string_view given_;
    std::optional<std::string> read_;
};

}  // namespace dp
