// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/playerfile.h"

#include <cstring>

namespace dp {

// Recovers the player file's byte substitution from records whose ids are known, decodes players
// into roster slots with it, and encodes edited names and positions back into the file.
// buildcodetable has to run first, since the reads and writes all go through its table.
// getplayerstuff takes the id already in the slot and stores the 1-based file positions there;
// putplayerposition and putplayernames later write at those positions and refuse a slot without
// them. The writers take the slot as const, so bringing the model in line with the file is left to
// their caller.
Status buildcodetable(std::string_view playerBytes, std::uint8_t recordSize, PlayerCodeTable& table,
                      const std::string& playerFilePath) {
    table.clear();
    const std::int64_t needed = minimumplayerfilesize(recordSize);
    // Checked before the loop because operator[] of a string_view does no bounds check.
    if (static_cast<std::int64_t>(playerBytes.size()) < needed) {
        return Status::error(playerFilePath + ": the player file is too short: it holds " +
                             std::to_string(playerBytes.size()) + " bytes, at least " +
                             std::to_string(needed) + " are needed for its code table");
    }
    const std::size_t s = static_cast<std::size_t>(recordlength(recordSize));
    for (std::size_t h = 0; h < 256; ++h) {
        auto stored = static_cast<std::uint8_t>(playerBytes[(h + 1) * s + kRecordIdAt]);
        // The plain value is the low byte of the probed player's id: h = 0 gives 100, h = 155
        // gives 255, h = 156 wraps to 0 and h = 255 gives 99. The 256 probes thus cover each plain
        // value once.
        table.set(stored, static_cast<std::uint8_t>((100 + h) % 256));
    }
    return Status::ok();
}

std::string_view playernameblock(std::string_view playerBytes, std::uint16_t id,
                                 std::uint8_t recordSize) {
    const std::int64_t namePos = playernamepos(id, recordSize);
    if (namePos == 0) return {};
    const std::int64_t offset = namePos - 1;
    // A block that ends exactly at the end of the file is still accepted. The sum is made in 64
    // bits, so it cannot wrap.
    if (offset + kNameBlock > static_cast<std::int64_t>(playerBytes.size())) return {};
    return playerBytes.substr(static_cast<std::size_t>(offset), kNameBlock);
}

void decodeplayernames(std::string_view block, const PlayerCodeTable& table, std::string& first,
                       std::string& last) {
    // Decode into local buffers first: writing through the strings' chars one at a time would
    // make the compiler reload their data pointers after every byte.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
    char firstBytes[kNameWidth];
    char lastBytes[kNameWidth];
    for (int i = 0; i < kNameWidth; ++i) {
        firstBytes[i] = static_cast<char>(table.decode(bytes[kFirstNameInBlock + i]));
        lastBytes[i] = static_cast<char>(table.decode(bytes[kLastNameInBlock + i]));
    }
    // Copied into the strings' own buffers: a model's names are 13 bytes already, so neither
    // string is reallocated or goes through a general replace.
    first.resize(kNameWidth);
    last.resize(kNameWidth);
    std::memcpy(first.data(), firstBytes, kNameWidth);
    std::memcpy(last.data(), lastBytes, kNameWidth);
}

bool getplayerstuff(LeagueModel& model, const PlayerCodeTable& table, std::string_view playerBytes,
                    int team, int slot) {
    RosterSlot& entry = model.slot(team, slot);
    // An empty slot counts as success, so false is left to mean an id without a record.
    if (entry.playerId == 0) return true;
    const std::string_view block =
        playernameblock(playerBytes, entry.playerId, model.profile.recordSize);
    if (block.empty()) return false;
    decodeplayernames(block, table, entry.firstName, entry.lastName);
    entry.positionCode = table.decode(static_cast<std::uint8_t>(block[kPositionInBlock]));
    const std::int64_t namePos = playernamepos(entry.playerId, model.profile.recordSize);
    entry.namePos = static_cast<std::int32_t>(namePos);
    // Adding an offset within the block to a 1-based position gives a 1-based position again:
    // namePos 1001 gives positionPos 1040.
    entry.positionPos = static_cast<std::int32_t>(namePos + kPositionInBlock);
    return true;
}

Status putplayerposition(io::PositionalWriter& playerFile, const PlayerCodeTable& table,
                         const RosterSlot& slot, std::uint8_t code) {
    if (slot.namePos == 0) {
        return Status::error(playerFile.path() + ": player " + std::to_string(slot.playerId) +
                             " has no record that was read");
    }
    // If several stored bytes decode to the same code, the lowest is written. Saving an unchanged
    // code can therefore alter the file's byte, yet it decodes to the same value.
    auto stored = table.encodeplayerbyte(code);
    if (!stored) return Status::ok();
    const char byte = static_cast<char>(*stored);
    return playerFile.write(slot.positionPos, std::string_view(&byte, 1));
}

Status putplayernames(io::PositionalWriter& playerFile, const PlayerCodeTable& table,
                      const RosterSlot& slot, std::string_view first, std::string_view last) {
    if (slot.namePos == 0) {
        return Status::error(playerFile.path() + ": player " + std::to_string(slot.playerId) +
                             " has no record that was read");
    }
    // Encode all 26 bytes, then write each run of encodable bytes in one write; a byte without
    // a stored form splits the runs and keeps the file's byte.
    char encoded[2 * kNameWidth];
    bool has[2 * kNameWidth];
    for (int j = 0; j < 2 * kNameWidth; ++j) {
        // The two names are treated as one run of 26 bytes: j = 0..12 is the first name, 13..25
        // the last. Neither index is checked, hence the demand for 13 bytes each.
        const char plain = j < kNameWidth ? first[static_cast<std::size_t>(j)]
                                          : last[static_cast<std::size_t>(j - kNameWidth)];
        auto stored = table.encodeplayerbyte(static_cast<std::uint8_t>(plain));
        has[j] = stored.has_value();
        // The zero is only a filler; has[j] keeps it from being written.
        encoded[j] = stored ? static_cast<char>(*stored) : '\0';
    }
    int j = 0;
    while (j < 2 * kNameWidth) {
        if (!has[j]) {
            ++j;
            continue;
        }
        // If only byte 5 has no stored form, the runs are 0..4 and 6..25, which makes two writes.
        int end = j;
        while (end < 2 * kNameWidth && has[end]) ++end;
        Status status = playerFile.write(
            slot.namePos + j, std::string_view(encoded + j, static_cast<std::size_t>(end - j)));
        // Runs before the failing one have already gone to the writer and are not taken back here.
        if (!status) return status;
        j = end;
    }
    return Status::ok();
}

}  // namespace dp
