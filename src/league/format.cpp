// SPDX-License-Identifier: GPL-3.0-or-later
#include "league/format.h"

#include <bit>
#include <cstring>

namespace dp {

const FormatVersion* formatofmagic(std::string_view magic) {
    for (const FormatVersion& version : kFormatVersions) {
        if (version.magic == magic) return &version;
    }
    return nullptr;
}

const FormatVersion* findformatversion(int number) {
    for (const FormatVersion& version : kFormatVersions) {
        if (version.number == number) return &version;
    }
    return nullptr;
}

const FormatVersion& formatversion(int number) {
    return kFormatVersions.at(static_cast<std::size_t>(number - 1));
}

int teamcountofsizecode(int code) {
    if (code < 0 || code >= static_cast<int>(kTeamCounts.size())) return 0;
    return kTeamCounts[static_cast<std::size_t>(code)];
}

int sizecodeofteamcount(int teams) {
    for (int code = 0; code < static_cast<int>(kTeamCounts.size()); ++code) {
        if (teamcountofsizecode(code) == teams) return code;
    }
    return -1;
}

std::int32_t readint32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value =
            (value << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return static_cast<std::int32_t>(value);
}

void appendint32(std::string& out, std::int32_t value) {
    auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::uint8_t scramblekey(int t, std::uint8_t keyByte) {
    return static_cast<std::uint8_t>((t * 105 + keyByte) % 256);
}

void scramble(std::string& data, std::size_t from, std::size_t to, std::uint8_t key) {
    const std::size_t end = to < data.size() ? to + 1 : data.size();
    char* bytes = data.data();
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: the keys key .. key + 7 in one word, byte b of the word being
        // the key of the word's byte b; each step adds 8 to every byte without a carry from one
        // byte into the next.
        constexpr std::uint64_t kHigh = 0x8080808080808080U;
        constexpr std::uint64_t kStep = 0x0808080808080808U;
        std::uint64_t keys = 0;
        for (unsigned b = 0; b < 8; ++b) {
            keys |= std::uint64_t{static_cast<std::uint8_t>(key + b)} << (8 * b);
        }
        for (; i < end && end - i >= 8; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            word ^= keys;
            std::memcpy(bytes + i, &word, sizeof word);
            keys = ((keys & ~kHigh) + kStep) ^ (keys & kHigh);
            key = static_cast<std::uint8_t>(key + 8);
        }
    }
    for (; i < end; ++i) {
        bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) ^ key);
        key = static_cast<std::uint8_t>(key + 1);
    }
}

void descramble(std::string& data, std::size_t from, std::size_t to, std::uint8_t key) {
    scramble(data, from, to, key);
}

std::uint16_t rosterid(std::string_view plainBlock, int s) {
    const auto at = static_cast<std::size_t>(2 * (s - 1));
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(plainBlock[at]) |
                                      (static_cast<std::uint8_t>(plainBlock[at + 1]) << 8));
}

std::uint8_t rosterjersey(std::string_view plainBlock, int s) {
    return static_cast<std::uint8_t>(
        plainBlock[kRosterJerseysAt + static_cast<std::size_t>(s - 1)]);
}

void setrosterslot(std::string& plainBlock, int s, std::uint16_t id, std::uint8_t jersey) {
    const auto at = static_cast<std::size_t>(2 * (s - 1));
    plainBlock[at] = static_cast<char>(id & 0xFF);
    plainBlock[at + 1] = static_cast<char>(id >> 8);
    plainBlock[kRosterJerseysAt + static_cast<std::size_t>(s - 1)] = static_cast<char>(jersey);
}

std::string plainrosterblock(std::string_view scrambled, std::uint8_t key, std::size_t length) {
    std::string block(scrambled.substr(0, length));
    block.resize(length, '\0');
    descramble(block, 0, length - 1, key);
    return block;
}

UpdateEntry readupdateentry(std::string_view bytes, int s) {
    auto field = [&](std::size_t from, std::size_t width) {
        std::string text(width, '\0');
        for (std::size_t i = 0; i < width && from + i < bytes.size(); ++i)
            text[i] = bytes[from + i];
        return text;
    };
    const std::size_t at = updateentryat(s);
    UpdateEntry entry;
    entry.position = at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0;
    entry.firstName = field(at + kEntryFirstNameAt, kNameWidth);
    entry.lastName = field(at + kEntryLastNameAt, kNameWidth);
    return entry;
}

void appendupdateentry(std::string& out, std::uint8_t position, std::string_view firstName,
                       std::string_view lastName) {
    out += static_cast<char>(position);
    for (std::string_view name : {firstName, lastName}) {
        const std::string_view cut = name.substr(0, kNameWidth);
        out += cut;
        out.append(kNameWidth - cut.size(), '\0');
    }
}

}  // namespace dp
