// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/playernames.h"

#include <algorithm>

#include "io/files.h"
#include "league/playerfile.h"
#include "updates/refusal.h"

namespace dp {

PlayerNames::PlayerNames(const LeagueModel& league, const PlayerCodeTable& codes,
                         std::string_view playerBytes)
    : league_(league), codes_(codes), given_(playerBytes) {
    // One look-up table instead of a walk over every roster per name: a preview names
    // thousands of players.
    for (int t = 1; t <= kMaxTeams; ++t) {
        for (int s = 1; s <= kSlots; ++s) {
            const RosterSlot& slot = league.slot(t, s);
            if (slot.playerId != 0 && slot.namePos != 0) slots_.emplace_back(slot.playerId, &slot);
        }
    }
    // Stable: the first slot (in team and slot order) of a player wins.
    std::stable_sort(slots_.begin(), slots_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

const RosterSlot* PlayerNames::onroster(std::uint16_t id) const {
    const auto it =
        std::lower_bound(slots_.begin(), slots_.end(), id,
                         [](const auto& entry, std::uint16_t v) { return entry.first < v; });
    return it != slots_.end() && it->first == id ? it->second : nullptr;
}

std::string_view PlayerNames::playerbytes() {
    if (!given_.empty()) return given_;
    if (!read_) {
        read_.emplace();
        // A file that cannot be read names nobody; what asked for the name says so.
        if (!io::readwholefile(league_.playerFilePath, *read_)) read_->clear();
    }
    return *read_;
}

std::optional<std::string> PlayerNames::name(std::uint16_t id) {
    if (id == 0) return std::nullopt;
    if (const RosterSlot* slot = onroster(id)) return listedname(slot->firstName, slot->lastName);
    const std::string_view block = playernameblock(playerbytes(), id, league_.profile.recordSize);
    if (block.empty()) return std::nullopt;
    std::string first;
    std::string last;
    decodeplayernames(block, codes_, first, last);
    return listedname(first, last);
}

bool PlayerNames::notinplayerfile(std::uint16_t id) {
    if (onroster(id) != nullptr) return false;
    const std::string_view bytes = playerbytes();
    return !bytes.empty() && playernameblock(bytes, id, league_.profile.recordSize).empty();
}

}  // namespace dp
