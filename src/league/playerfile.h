// SPDX-License-Identifier: GPL-3.0-or-later
// The player file: recovering its byte substitution, reading a slot's player, and the only two
// writes DepthPost makes into it (a position code and a player's names).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/files.h"
#include "io/status.h"
#include "league/format.h"
#include "league/leaguemodel.h"
#include "league/playercodes.h"

namespace dp {

// The record layout (recordlength, playernamepos, the name block) is in league/format.h.

// Rebuilds table from the first bytes of the records of players 100..355: probe h reads the
// byte at offset (h + 1) * S and assigns it the plain value (100 + h) mod 256; a later probe
// wins over an earlier one. The table is cleared first, so entries no probe assigns are 0.
// Returns an error (table cleared) when playerBytes is too short for the probes.
Status buildcodetable(std::string_view playerBytes, std::uint8_t recordSize, PlayerCodeTable& table,
                      const std::string& playerFilePath);

// The kNameBlock bytes of player id's name block in playerBytes, or an empty view when the id
// has no record there (ids 1..99, or a block that would reach past the end of the file).
std::string_view playernameblock(std::string_view playerBytes, std::uint16_t id,
                                 std::uint8_t recordSize);
// Decodes the two names of a name block through table (13 bytes each).
void decodeplayernames(std::string_view block, const PlayerCodeTable& table, std::string& first,
                       std::string& last);

// Reads the player of slot (team, slot) from playerBytes: sets namePos, positionPos, the two
// names and the position code. Reads nothing for an empty slot. Returns false, leaving the slot
// untouched, when the id has no record in this file (ids 1..99, or a name block that would
// reach past the end of the file).
bool getplayerstuff(LeagueModel& model, const PlayerCodeTable& table, std::string_view playerBytes,
                    int team, int slot);

// Writes the stored form of code at the slot's positionPos. A code without a stored form writes
// nothing (and is not an error). REQUIRES: the slot's player was read (namePos != 0).
Status putplayerposition(io::PositionalWriter& playerFile, const PlayerCodeTable& table,
                         const RosterSlot& slot, std::uint8_t code);

// Writes the stored forms of first (13 bytes) and last (13 bytes) at namePos + 0..25, each byte
// at its own position; a byte without a stored form leaves the file's byte as it is.
// REQUIRES: the slot's player was read (namePos != 0); first and last hold 13 bytes each.
Status putplayernames(io::PositionalWriter& playerFile, const PlayerCodeTable& table,
                      const RosterSlot& slot, std::string_view first, std::string_view last);

}  // namespace dp
