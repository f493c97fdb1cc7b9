// SPDX-License-Identifier: GPL-3.0-or-later
// Writes league files and player files from a plain description. Tests build every league they
// need with it, and `depthpost-cli sample` builds a made-up league with it. It can also write
// malformed files: any magic, header length and size code, chunks in any order, with any tag,
// team number, declared length and bytes, and trailing garbage.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "league/format.h"

namespace dp {

using RosterIds = std::array<std::uint16_t, 63>;
using RosterJerseys = std::array<std::uint8_t, 63>;

class LeagueFileBuilder {
  public:
    // A well-formed header for formatVersion 1, 2 or 3 (REQUIRES), size code 0, an empty title.
    explicit LeagueFileBuilder(int formatVersion);

    LeagueFileBuilder& magic(std::string fourBytes);
    // The title field: up to 25 bytes written from header position 24, then a zero byte if room.
    LeagueFileBuilder& title(std::string bytes);
    LeagueFileBuilder& sizecode(std::uint8_t code);
    // Header bytes after the 8-byte magic and length (at least 40 to hold size code and title);
    // the length field says this many unless headerlengthfield() overrides it.
    LeagueFileBuilder& headerlength(std::int32_t length);
    LeagueFileBuilder& headerlengthfield(std::int32_t value);

    // A team chunk: team number byte t (any byte, for malformed files), the name field (up to 18
    // plain bytes, then a zero byte if room), the rest of the data zero; scrambled as the game
    // does. dataLength 0 means the decoded length of the format (159 or 171).
    LeagueFileBuilder& teamchunk(int t, const std::string& nameField, std::int32_t dataLength = 0);
    // A roster chunk of 325 data bytes: team number t, key byte, 63 ids and 63 jerseys, the
    // unused tail filled from tailSeed; scrambled as the game does.
    LeagueFileBuilder& rosterchunk(int t, std::uint8_t key, const RosterIds& ids,
                                   const RosterJerseys& jerseys, std::uint8_t tailSeed = 0);
    // Any chunk: tag, declared length and data as given (the data may be shorter or longer
    // than the declared length).
    LeagueFileBuilder& chunk(const std::string& tag, std::int32_t declaredLength,
                             const std::string& data);
    LeagueFileBuilder& chunk(const std::string& tag, const std::string& data);
    // Bytes appended after the last chunk.
    LeagueFileBuilder& trailing(const std::string& bytes);

    std::string teamtag() const;
    std::string rostertag() const;
    std::string bytes() const;

    // The 1-based position, in bytes(), of the first id byte of the roster chunk added as the
    // index-th roster chunk (0-based).
    std::int64_t rosterposition(int index) const;

  private:
    const FormatVersion* format_;
    std::string magic_;
    std::string title_;
    std::uint8_t sizeCode_ = 0;
    std::int32_t headerLength_ = 48;
    bool lengthFieldSet_ = false;
    std::int32_t lengthField_ = 0;
    std::string body_;
    std::vector<std::int64_t> rosterOffsets_;  // offsets in body_ of roster chunk data
};

struct BuiltPlayer {
    std::uint16_t id = 0;
    std::uint8_t positionCode = 0;
    std::string firstName;  // plain, padded with zero bytes (or cut) to 13
    std::string lastName;
};

class PlayerFileBuilder {
  public:
    // recordSize 54 or 63 (any value for malformed files); records count from record 0, the one
    // before player 100's; the file holds at least enough records for the 256 code probes.
    explicit PlayerFileBuilder(std::uint8_t recordSize);

    // The substitution plain -> stored; the default is the identity. A table with repeats
    // makes the code table the reader recovers ambiguous, as the game's files can be.
    PlayerFileBuilder& substitution(const std::array<std::uint8_t, 256>& plainToStored);
    PlayerFileBuilder& player(const BuiltPlayer& player);
    // The file holds the records up to this player id at least.
    PlayerFileBuilder& lastid(std::uint16_t id);
    // Cuts (or pads with zeros) the file to exactly this length.
    PlayerFileBuilder& truncate(std::int64_t length);

    std::uint8_t stored(std::uint8_t plain) const { return substitution_[plain]; }
    std::string bytes() const;

    // The 1-based position of the player's first-name byte (namePos).
    std::int64_t nameposition(std::uint16_t id) const;

  private:
    std::uint8_t recordSize_;
    std::array<std::uint8_t, 256> substitution_{};
    std::vector<BuiltPlayer> players_;
    std::uint16_t lastId_ = 355;
    std::int64_t truncate_ = -1;
};

// A permutation of 0..255 drawn from seed: a one-to-one substitution.
std::array<std::uint8_t, 256> shuffledsubstitution(std::uint32_t seed);

// Pads (with zero bytes) or cuts text to exactly width bytes.
std::string fixedwidth(const std::string& text, std::size_t width);

}  // namespace dp
