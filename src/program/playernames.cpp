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
    // thousands of players. Each read slot as its id and its place in team and slot order, in
    // one number, so that sorting the numbers puts a player's first slot first.
    std::vector<const RosterSlot*> read;
    std::vector<std::uint32_t> keys;
    for (int t = 1; t <= kMaxTeams; ++t) {
        for (int s = 1; s <= kSlots; ++s) {
            const RosterSlot& slot = league.slot(t, s);
            if (slot.playerId == 0 || slot.namePos == 0) continue;
            keys.push_back(std::uint32_t{slot.playerId} << 16 |
                           static_cast<std::uint32_t>(read.size()));
            read.push_back(&slot);
        }
    }
    std::sort(keys.begin(), keys.end());
    for (std::uint32_t key : keys) {
        const auto id = static_cast<std::uint16_t>(key >> 16);
        if (!ids_.empty() && ids_.back() == id) continue;
        ids_.push_back(id);
        slots_.push_back(read[key & 0xFFFF]);
    }
    listed_.resize(ids_.size());
}

std::ptrdiff_t PlayerNames::onroster(std::uint16_t id) const {
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    return it != ids_.end() && *it == id ? it - ids_.begin() : -1;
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

const std::string* PlayerNames::name(std::uint16_t id) {
    if (id == 0) return nullptr;
    if (const std::ptrdiff_t k = onroster(id); k >= 0) {
        const auto at = static_cast<std::size_t>(k);
        if (!listed_[at]) listed_[at] = listedname(slots_[at]->firstName, slots_[at]->lastName);
        return &*listed_[at];
    }
    const auto [other, added] = others_.try_emplace(id);
    if (added) {
        const std::string_view block =
            playernameblock(playerbytes(), id, league_.profile.recordSize);
        if (!block.empty()) {
            std::string first;
            std::string last;
            decodeplayernames(block, codes_, first, last);
            other->second = listedname(first, last);
        }
    }
    return other->second ? &*other->second : nullptr;
}

bool PlayerNames::notinplayerfile(std::uint16_t id) {
    if (onroster(id) >= 0) return false;
    const std::string_view bytes = playerbytes();
    return !bytes.empty() && playernameblock(bytes, id, league_.profile.recordSize).empty();
}

}  // namespace dp
