// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/updatefile.h"

#include <vector>

#include "io/files.h"
#include "league/leaguefile.h"

namespace dp {

std::string updatefilename(const std::string& leagueName, int t) {
    std::string number = std::to_string(t);
    if (number.size() == 1) number = "0" + number;
    return leagueName + ".D" + number;
}

int updatefileteam(std::string_view name) {
    std::string_view tail = name.size() >= 2 ? name.substr(name.size() - 2) : name;
    std::size_t i = 0;
    while (i < tail.size() && tail[i] == ' ') ++i;
    bool negative = false;
    if (i < tail.size() && (tail[i] == '+' || tail[i] == '-')) {
        negative = tail[i] == '-';
        ++i;
    }
    int value = 0;
    while (i < tail.size() && tail[i] >= '0' && tail[i] <= '9') {
        value = value * 10 + (tail[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

UpdateContents decodeupdatefile(std::string_view bytes, int t, std::uint8_t keyByte) {
    auto byteat = [&](std::size_t offset) -> std::uint8_t {
        return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
    };
    std::string block(bytes.substr(0, kRosterBlockBytes));
    block.resize(kRosterBlockBytes, '\0');
    descramble(block, 0, kRosterBlockBytes - 1, scramblekey(t, keyByte));
    auto blockat = [&](std::size_t offset) { return static_cast<std::uint8_t>(block[offset]); };
    UpdateContents contents;
    for (std::size_t s = 1; s <= kSlots; ++s) {
        contents.ids[s] =
            static_cast<std::uint16_t>(blockat(2 * s - 2) | (blockat(2 * s - 1) << 8));
        contents.jerseys[s] = blockat(125 + s);
        const std::size_t entry = kRosterBlockBytes + kUpdateEntryBytes * (s - 1);
        contents.positions[s] = byteat(entry);
        std::string first(kNameWidth, '\0');
        std::string last(kNameWidth, '\0');
        for (std::size_t i = 0; i < kNameWidth; ++i) {
            first[i] = static_cast<char>(byteat(entry + 1 + i));
            last[i] = static_cast<char>(byteat(entry + 1 + kNameWidth + i));
        }
        contents.firstNames[s] = std::move(first);
        contents.lastNames[s] = std::move(last);
    }
    return contents;
}

std::string encodeupdatefile(const UpdateContents& contents, int t, std::uint8_t keyByte) {
    std::string bytes(kUpdateFileBytes, '\0');
    for (std::size_t s = 1; s <= kSlots; ++s) {
        bytes[2 * s - 2] = static_cast<char>(contents.ids[s] & 0xFF);
        bytes[2 * s - 1] = static_cast<char>(contents.ids[s] >> 8);
        bytes[125 + s] = static_cast<char>(contents.jerseys[s]);
        const std::size_t entry = kRosterBlockBytes + kUpdateEntryBytes * (s - 1);
        bytes[entry] = static_cast<char>(contents.positions[s]);
        for (std::size_t i = 0; i < kNameWidth; ++i) {
            const std::string& first = contents.firstNames[s];
            const std::string& last = contents.lastNames[s];
            bytes[entry + 1 + i] = i < first.size() ? first[i] : '\0';
            bytes[entry + 1 + kNameWidth + i] = i < last.size() ? last[i] : '\0';
        }
    }
    descramble(bytes, 0, kRosterBlockBytes - 1, scramblekey(t, keyByte));  // scrambles
    return bytes;
}

Status findupdatefiles(const std::string& folder, const std::string& leagueName,
                       std::vector<std::string>& names) {
    return io::listfolder(folder, leagueName + ".D", 2, names);
}

Status scanupdatefiles(LeagueModel& league, const std::string& inputFolder) {
    for (TeamRecord& team : league.teams) team.hasUpdate = false;
    std::vector<std::string> names;
    Status listed = findupdatefiles(inputFolder, league.leagueName, names);
    if (!listed) return listed;
    for (const std::string& name : names) {
        const int t = updatefileteam(name);
        if (t >= 1 && t <= kMaxTeams) league.team(t).hasUpdate = true;
    }
    return Status::ok();
}

}  // namespace dp
