// SPDX-License-Identifier: GPL-3.0-or-later
// The player file's byte substitution and the shared position labels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace dp {

// 256 entries indexed by a stored byte; each entry is the plain byte it stands for.
class PlayerCodeTable {
  public:
    PlayerCodeTable() { clear(); }

    void clear();
    // Sets table[stored] = plain.
    void set(std::uint8_t stored, std::uint8_t plain);

    std::uint8_t decode(std::uint8_t stored) const { return table_[stored]; }
    // The lowest stored byte whose entry is plain, or none when no entry holds plain.
    std::optional<std::uint8_t> encodeplayerbyte(std::uint8_t plain) const;

    const std::array<std::uint8_t, 256>& entries() const { return table_; }

  private:
    std::array<std::uint8_t, 256> table_{};
    // lowest stored form of each plain value, or -1; kept in step with table_
    std::array<std::int16_t, 256> stored_{};
};

// Two-character labels of the position codes 0..14; one-letter positions have a leading blank.
inline constexpr std::array<const char*, 15> PositionLabels = {
    "QB", "FB", "HB", "TE", "WR", " C", " G", " T", "DE", "DT", "LB", "CB", " S", " K", " P"};

// The label of a position code; a code without a label (above 14) shows its decimal number.
std::string positionlabel(std::uint8_t code);

}  // namespace dp
