// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/updatefile.h"

#include <vector>

#include "io/files.h"
#include "league/format.h"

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
    const std::string block = plainrosterblock(bytes, scramblekey(t, keyByte));
    UpdateContents contents;
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        contents.ids[i] = rosterid(block, s);
        contents.jerseys[i] = rosterjersey(block, s);
        UpdateEntry entry = readupdateentry(bytes, s);
        contents.positions[i] = entry.position;
        contents.firstNames[i] = std::move(entry.firstName);
        contents.lastNames[i] = std::move(entry.lastName);
    }
    return contents;
}

std::string encodeupdatefile(const UpdateContents& contents, int t, std::uint8_t keyByte) {
    std::string bytes(kRosterBlockBytes, '\0');
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        setrosterslot(bytes, s, contents.ids[i], contents.jerseys[i]);
    }
    scramble(bytes, 0, kRosterBlockBytes - 1, scramblekey(t, keyByte));
    bytes.reserve(kUpdateFileBytes);
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        appendupdateentry(bytes, contents.positions[i], contents.firstNames[i],
                          contents.lastNames[i]);
    }
    return bytes;
}

Status findupdatefiles(const std::string& folder, const std::string& leagueName,
                       std::vector<std::string>& names) {
    return io::listfilesnamed(folder, leagueName + ".D", 2, names);
}

Status scanupdatefiles(LeagueModel& league, const std::string& inputFolder) {
    for (TeamRecord& team : league.teams) team.hasUpdate = false;
    std::vector<std::string> names;
    Status listed = findupdatefiles(inputFolder, league.leagueName, names);
    if (!listed) return listed;
    for (const std::string& name : names) {
        const int t = updatefileteam(name);
        if (isteamnumber(t)) league.team(t).hasUpdate = true;
    }
    return Status::ok();
}

}  // namespace dp
