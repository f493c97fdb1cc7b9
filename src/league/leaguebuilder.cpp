// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/leaguebuilder.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "league/format.h"
#include "league/leaguefile.h"
#include "league/playerfile.h"

namespace dp {

std::string fixedwidth(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, '\0');
    return out;
}

LeagueFileBuilder::LeagueFileBuilder(int formatVersion)
    : format_(&formatversion(formatVersion)), magic_(format_->magic) {}

LeagueFileBuilder& LeagueFileBuilder::magic(std::string fourBytes) {
    magic_ = std::move(fourBytes);
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::title(std::string bytes) {
    title_ = std::move(bytes);
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::sizecode(std::uint8_t code) {
    sizeCode_ = code;
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::headerlength(std::int32_t length) {
    headerLength_ = length;
    return *this;
}
LeagueFileBuilder& LeagueFileBuilder::headerlengthfield(std::int32_t value) {
    lengthFieldSet_ = true;
    lengthField_ = value;
    return *this;
}

std::string LeagueFileBuilder::teamtag() const {
    return std::string(format_->teamTag);
}
std::string LeagueFileBuilder::rostertag() const {
    return std::string(format_->rosterTag);
}

LeagueFileBuilder& LeagueFileBuilder::teamchunk(int t, const std::string& nameField,
                                                std::int32_t dataLength) {
    const auto length = static_cast<std::size_t>(format_->teamChunkBytes);
    std::string data(length, '\0');
    data[0] = static_cast<char>(t);
    const auto field = static_cast<std::size_t>(format_->teamNameAt);
    for (std::size_t i = 0; i < nameField.size() && i < kTeamListWidth; ++i)
        data[field + i] = nameField[i];
    scramble(data, kTeamScrambledAt, length - 1, scramblekey(t));
    return chunk(teamtag(), dataLength == 0 ? static_cast<std::int32_t>(length) : dataLength, data);
}

LeagueFileBuilder& LeagueFileBuilder::rosterchunk(int t, std::uint8_t key, const RosterIds& ids,
                                                  const RosterJerseys& jerseys,
                                                  std::uint8_t tailSeed) {
    std::string data(kRosterChunkBytes, '\0');
    std::string block(kRosterBlockBytes, '\0');
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s - 1);
        setrosterslot(block, s, ids[i], jerseys[i]);
    }
    data[0] = static_cast<char>(t);
    data[kRosterKeyAt] = static_cast<char>(key);
    data.replace(kRosterBlockAt, block.size(), block);
    for (std::size_t i = kRosterBlockAt + kRosterBlockBytes; i < data.size(); ++i)
        data[i] = static_cast<char>(tailSeed + i);
    scramble(data, kRosterBlockAt, kRosterChunkBytes - 1, scramblekey(t, key));
    rosterOffsets_.push_back(static_cast<std::int64_t>(body_.size() + kChunkHeadBytes));
    return chunk(rostertag(), data);
}

LeagueFileBuilder& LeagueFileBuilder::chunk(const std::string& tag, std::int32_t declaredLength,
                                            const std::string& data) {
    body_ += fixedwidth(tag, kChunkTagBytes);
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
    const std::size_t sizeCodeAt = format_->sizeCodeAt - kHeaderAt;
    const std::size_t titleAt = format_->titleAt - kHeaderAt;
    if (sizeCodeAt < header.size()) header[sizeCodeAt] = static_cast<char>(sizeCode_);
    for (std::size_t i = 0;
         i < title_.size() && i < std::size_t{kTitleWidth} && titleAt + i < header.size(); ++i) {
        header[titleAt + i] = title_[i];
    }
    out += header;
    out += body_;
    return out;
}

std::int64_t LeagueFileBuilder::rosterposition(int index) const {
    // the magic, the length field and the header; then the chunk's data offset and the block's
    return std::int64_t{kHeaderAt} + std::int64_t{headerLength_} +
           rosterOffsets_.at(static_cast<std::size_t>(index)) + std::int64_t{kRosterBlockAt} + 1;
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

PlayerFileBuilder& PlayerFileBuilder::lastid(std::uint16_t id) {
    lastId_ = std::max(lastId_, id);
    return *this;
}

PlayerFileBuilder& PlayerFileBuilder::truncate(std::int64_t length) {
    truncate_ = length;
    return *this;
}

std::int64_t PlayerFileBuilder::nameposition(std::uint16_t id) const {
    return playernamepos(id, recordSize_);
}

std::string PlayerFileBuilder::bytes() const {
    const std::size_t s = static_cast<std::size_t>(recordlength(recordSize_));
    const std::size_t records = static_cast<std::size_t>(lastId_) - 99 + 1;
    std::string out(records * s, '\0');
    // Every record's first byte holds the stored low byte of its player id (the code probes),
    // the other bytes a stored filler.
    for (std::size_t r = 1; r < records; ++r) {
        const std::size_t id = r + 99;
        out[r * s + kRecordIdAt] = static_cast<char>(substitution_[id % 256]);
        for (std::size_t i = 1; i < s; ++i) out[r * s + i] = static_cast<char>(substitution_[0]);
    }
    auto put = [&](std::size_t at, std::uint8_t plain) {
        out[at] = static_cast<char>(substitution_[plain]);
    };
    for (const BuiltPlayer& p : players_) {
        if (p.id < 100) continue;
        const auto block =
            static_cast<std::size_t>(playerrecordat(p.id, recordSize_)) + kRecordNameBlockAt;
        const std::string first = fixedwidth(p.firstName, kNameWidth);
        const std::string last = fixedwidth(p.lastName, kNameWidth);
        for (std::size_t i = 0; i < kNameWidth; ++i) {
            put(block + kFirstNameInBlock + i, static_cast<std::uint8_t>(first[i]));
            put(block + kLastNameInBlock + i, static_cast<std::uint8_t>(last[i]));
        }
        put(block + kPositionInBlock, p.positionCode);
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
