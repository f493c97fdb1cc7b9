// SPDX-License-Identifier: GPL-3.0-or-later
// The update file: an owner's roster for one team, named leagueName + ".D" + the two-digit team
// number. Its layout (1890 bytes: the team's roster block as the owner's league file stores it,
// then one plain entry per slot) is in league/format.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/status.h"
#include "league/format.h"
#include "league/leaguemodel.h"

namespace dp {

// Update files are read whole; a file larger than this is refused rather than read.
inline constexpr std::int64_t kMaxUpdateFileRead = std::int64_t{1} << 20;

// leagueName + ".D" + t with a leading "0" below 10: "spring.D07".
std::string updatefilename(const std::string& leagueName, int t);

// The team number a file name stands for: its last two characters read as a lenient number
// reader does (leading blanks skipped, an optional sign, the digits that follow; no digits
// gives 0): "05" -> 5, "1A" -> 1, "AB" -> 0.
int updatefileteam(std::string_view name);

// Finds the league's update files in folder (their names, as a folder listing gives them):
// leagueName + ".D" and two more characters, letter case ignored, in ascending byte order. The
// league's name is taken literally, so a '?' in it matches only itself.
Status findupdatefiles(const std::string& folder, const std::string& leagueName,
                       std::vector<std::string>& names);

// The plain contents of an update file, decoded for team t with the loaded league's key byte.
struct UpdateContents {
    std::array<std::uint16_t, 64> ids{};     // [1..63]
    std::array<std::uint8_t, 64> jerseys{};  // [1..63]
    std::array<std::uint8_t, 64> positions{};
    std::array<std::string, 64> firstNames;  // 13 bytes each
    std::array<std::string, 64> lastNames;
};

// Decodes bytes (missing bytes past the end of a short file count as zeros): the first
// kRosterBlockBytes (189) are the roster block, descrambled from scramblekey(t, keyByte) on:
// byte k of 1..189 is XORed with (t * 105 + keyByte + k - 1) mod 256.
UpdateContents decodeupdatefile(std::string_view bytes, int t, std::uint8_t keyByte);

// The inverse of decodeupdatefile: the 1890 bytes of an update file that decodes to contents
// for team t under keyByte. Names are cut or padded with zero bytes to 13.
std::string encodeupdatefile(const UpdateContents& contents, int t, std::uint8_t keyByte);

// Clears every team's hasUpdate flag, then sets it for each team 1..30 that has a file in
// inputFolder that findupdatefiles lists. On a folder that cannot be
// listed, the flags stay cleared and the error is returned.
Status scanupdatefiles(LeagueModel& league, const std::string& inputFolder);

}  // namespace dp
