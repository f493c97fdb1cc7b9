// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/viewer.h"

#include <algorithm>

#include "io/files.h"
#include "io/text.h"
#include "league/playercodes.h"
#include "updates/updatefile.h"

namespace dp {
namespace {

std::string padright(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string padleft(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text;
    return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string cutname(std::string_view name) {
    const auto nul = name.find('\0');
    if (nul == std::string_view::npos) return std::string(name);
    return io::withouttrailingblanks(name.substr(0, nul));
}

std::string shownname(std::string_view firstName, std::string_view lastName) {
    return cutname(lastName) + ", " + cutname(firstName);
}

const char* slotgroup(int s) {
    if (s <= 34) return " A";
    if (s <= 46) return " O";
    if (s <= 53) return " I";
    return "IR";
}

std::string viewerline(int s, std::uint16_t id, std::uint8_t jersey, std::uint8_t positionCode,
                       std::string_view firstName, std::string_view lastName) {
    std::string line = padright(std::to_string(id), 9);
    line += padright(shownname(firstName, lastName), 28);
    // A blank, then the jersey number, cut to three characters. Built by appending: GCC 12
    // at -O3 takes the inlined insert of `" " + text` for an overlapping copy (-Wrestrict).
    std::string jerseyfield(1, ' ');
    jerseyfield += std::to_string(jersey);
    if (jerseyfield.size() > 3) jerseyfield.resize(3);
    line += padleft(jerseyfield, 3);
    line += padleft(positionlabel(positionCode), 3);
    line += ' ';
    line += slotgroup(s);
    return line;
}

ViewResult viewerlines(const ProgramState& state, int t, Reporter& reporter) {
    ViewResult result;
    auto fail = [&](const std::string& message) {
        result.status = reportfault(reporter, message);
        return result;
    };
    if (!isteamnumber(t)) return fail("No team is selected.");
    result.path = state.inputFolder + updatefilename(state.league.leagueName, t);
    std::string bytes;
    if (Status read = io::readwholefile(result.path, bytes, kMaxUpdateFileRead); !read) {
        return fail(read.message());
    }
    if (bytes.size() < static_cast<std::size_t>(kUpdateFileBytes)) {
        return fail(result.path + ": the file holds " + std::to_string(bytes.size()) +
                    " bytes, a DepthPost file " + std::to_string(kUpdateFileBytes) +
                    ": it cannot be listed");
    }
    const UpdateContents contents = decodeupdatefile(bytes, t, state.league.team(t).keyByte);
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (contents.ids[i] == 0 && state.league.slot(t, s).playerId == 0) continue;
        result.lines.push_back(viewerline(s, contents.ids[i], contents.jerseys[i],
                                          contents.positions[i], contents.firstNames[i],
                                          contents.lastNames[i]));
    }
    return result;
}

}  // namespace dp
