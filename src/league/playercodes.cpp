// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/playercodes.h"

namespace dp {

void PlayerCodeTable::clear() {
    table_.fill(0);
    stored_.fill(-1);
    stored_[0] = 0;  // every entry holds 0: stored byte 0 is the lowest form of 0
}

void PlayerCodeTable::set(std::uint8_t stored, std::uint8_t plain) {
    std::uint8_t old = table_[stored];
    table_[stored] = plain;
    // The lowest stored form of the old value may have been this byte: look again.
    if (stored_[old] == stored) {
        stored_[old] = -1;
        for (int i = stored + 1; i < 256; ++i) {
            if (table_[static_cast<std::size_t>(i)] == old) {
                stored_[old] = static_cast<std::int16_t>(i);
                break;
            }
        }
    }
    if (stored_[plain] < 0 || stored_[plain] > stored) stored_[plain] = stored;
}

std::optional<std::uint8_t> PlayerCodeTable::encodeplayerbyte(std::uint8_t plain) const {
    std::int16_t stored = stored_[plain];
    if (stored < 0) return std::nullopt;
    return static_cast<std::uint8_t>(stored);
}

std::string positionlabel(std::uint8_t code) {
    if (code < PositionLabels.size()) return PositionLabels[code];
    return std::to_string(code);
}

}  // namespace dp
