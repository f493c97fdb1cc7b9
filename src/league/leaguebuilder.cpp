// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/leaguebuilder.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "league/leaguefile.h"
#include "league/playerfile.h"

namespace dp {
namespace {

void appendint32(std::string& out, std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

std::string fixedwidth(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, '\0');
    return out;
}

LeagueFileBuilder::LeagueFileBuilder(int formatVersion)
    : formatVersion_(formatVersion), magic_("L0" + std::to_string(formatVersion) + ":") {}

LeagueFileBuilder& LeagueFileBuilder::magic(std::string fourBytes) {
    magic_ = std::move(fourBytes);
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::title(std::string bytes) {
    title_ = std::move(bytes);
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::sizeCode(std::uint8_t code) {
    sizeCode_ = code;
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::headerLength(std::int32_t length) {
    headerLength_ = length;
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::headerLengthField(std::int32_t value) {
    lengthFieldSet_ = true;
    lengthField_ = value;
    return *this;
}

std::string LeagueFileBuilder::teamTag() const {
    return "T0" + std::to_string(formatVersion_) + ":";
}
std::string LeagueFileBuilder::rosterTag() const {
    return formatVersion_ == 3 ? "R03:" : "R01:";
}

LeagueFileBuilder& LeagueFileBuilder::teamChunk(int t, const std::string& nameField,
                                                std::int32_t dataLength) {
    const bool v1 = formatVersion_ == 1;
    const std::size_t length = v1 ? kTeamChunkBytesV1 : kTeamChunkBytesV23;
    std::string data(length, '\0');
    data[0] = static_cast<char>(t);
    const std::size_t field = v1 ? 43 : 55;
    for (std::size_t i = 0; i < nameField.size() && i < kTeamListWidth; ++i)
        data[field + i] = nameField[i];
    descramble(data, 1, length - 1, scramblekey(t));  // scrambles
    return chunk(teamTag(), dataLength == 0 ? static_cast<std::int32_t>(length) : dataLength, data);
}

LeagueFileBuilder& LeagueFileBuilder::rosterChunk(int t, std::uint8_t key, const RosterIds& ids,
                                                  const RosterJerseys& jerseys,
                                                  std::uint8_t tailSeed) {
    std::string data(kRosterChunkBytes, '\0');
    data[0] = static_cast<char>(t);
    data[1] = static_cast<char>(key);
    for (std::size_t s = 0; s < 63; ++s) {
        data[2 + 2 * s] = static_cast<char>(ids[s] & 0xFF);
        data[3 + 2 * s] = static_cast<char>(ids[s] >> 8);
        data[128 + s] = static_cast<char>(jerseys[s]);
    }
    for (std::size_t i = 191; i < data.size(); ++i) data[i] = static_cast<char>(tailSeed + i);
    descramble(data, 2, kRosterChunkBytes - 1, scramblekey(t, key));  // scrambles
    rosterOffsets_.push_back(static_cast<std::int64_t>(body_.size()) + 8);
    return chunk(rosterTag(), data);
}

LeagueFileBuilder& LeagueFileBuilder::chunk(const std::string& tag, std::int32_t declaredLength,
                                            const std::string& data) {
    body_ += fixedwidth(tag, 4);
    appendint32(body_, declaredLength);
    body_ += data;
    return *this;
}

LeagueFileBuilder& LeagueFileBuilder::chunk(const std::string& tag, const std::string& data) {
    return chunk(tag, static_cast<std::int32_t>(data.size()), data);
}

LeagueFileBuilder& LeagueFileBuilder::trailing(const std::string& bytes) {
    body_ += bytes;
    return *this;
}

std::string LeagueFileBuilder::bytes() const {
    std::string out = magic_;
    appendint32(out, lengthFieldSet_ ? lengthField_ : headerLength_);
    std::string header(static_cast<std::size_t>(std::max<std::int32_t>(headerLength_, 0)), '\0');
    if (!header.empty()) header[0] = static_cast<char>(sizeCode_);
    for (std::size_t i = 0; i < title_.size() && i < std::size_t{25} && 15 + i < header.size();
         ++i) {
        header[15 + i] = title_[i];
    }
    out += header;
    out += body_;
    return out;
}

std::int64_t LeagueFileBuilder::rosterposition(int index) const {
    // header: 8 bytes + headerLength_; then the chunk's data offset + 2 (the first id byte)
    return 8 + std::int64_t{headerLength_} + rosterOffsets_.at(static_cast<std::size_t>(index)) +
           2 + 1;
}

PlayerFileBuilder::PlayerFileBuilder(std::uint8_t recordSize) : recordSize_(recordSize) {
    std::iota(substitution_.begin(), substitution_.end(), std::uint8_t{0});
}

PlayerFileBuilder& PlayerFileBuilder::substitution(
    const std::array<std::uint8_t, 256>& plainToStored) {
    substitution_ = plainToStored;
    return *this;
}

PlayerFileBuilder& PlayerFileBuilder::player(const BuiltPlayer& player) {
    players_.push_back(player);
    lastId_ = std::max(lastId_, player.id);
    return *this;
}

PlayerFileBuilder& PlayerFileBuilder::lastId(std::uint16_t id) {
    lastId_ = std::max(lastId_, id);
    return *this;
}

PlayerFileBuilder& PlayerFileBuilder::truncate(std::int64_t length) {
    truncate_ = length;
    return *this;
}

std::int64_t PlayerFileBuilder::nameposition(std::uint16_t id) const {
    return (std::int64_t{id} - 100) * recordlength(recordSize_) + recordSize_;
}

std::string PlayerFileBuilder::bytes() const {
    const std::size_t s = static_cast<std::size_t>(recordlength(recordSize_));
    const std::size_t records = static_cast<std::size_t>(lastId_) - 99 + 1;
    std::string out(records * s, '\0');
    // Every record's first byte holds the stored low byte of its player id (the code probes),
    // the other bytes a stored filler.
    for (std::size_t r = 1; r < records; ++r) {
        const std::size_t id = r + 99;
        out[r * s] = static_cast<char>(substitution_[id % 256]);
        for (std::size_t i = 1; i < s; ++i) out[r * s + i] = static_cast<char>(substitution_[0]);
    }
    for (const BuiltPlayer& p : players_) {
        if (p.id < 100) continue;
        const std::size_t at = static_cast<std::size_t>(p.id - 99) * s;
        const std::string first = fixedwidth(p.firstName, 13);
        const std::string last = fixedwidth(p.lastName, 13);
        for (std::size_t i = 0; i < 13; ++i) {
            out[at + 2 + i] = static_cast<char>(substitution_[static_cast<std::uint8_t>(first[i])]);
            out[at + 15 + i] = static_cast<char>(substitution_[static_cast<std::uint8_t>(last[i])]);
        }
        out[at + 41] = static_cast<char>(substitution_[p.positionCode]);
    }
    if (truncate_ >= 0) out.resize(static_cast<std::size_t>(truncate_), '\0');
    return out;
}

std::array<std::uint8_t, 256> shuffledsubstitution(std::uint32_t seed) {
    std::array<std::uint8_t, 256> table{};
    std::iota(table.begin(), table.end(), std::uint8_t{0});
    std::mt19937 random(seed);
    std::shuffle(table.begin(), table.end(), random);
    return table;
}

}  // namespace dp
