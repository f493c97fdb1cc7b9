// SPDX-License-Identifier: GPL-3.0-or-later
// The update file viewer's list: one line per roster slot of a team's update file, in fixed
// columns under kViewerHeading. The window shows the lines; this unit builds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/status.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

// 49 characters: "Id#" in columns 1-3, "Name" 10-13, "#" 39, "Pos" 42-44, "Slot" 46-49.
inline constexpr const char* kViewerHeading = "Id#      Name                         #  Pos Slot";
inline constexpr int kViewerLineWidth = 46;

// A 13-byte name as the viewer shows it: with a zero byte in it, the bytes before the first
// zero byte without their trailing blanks; without one, all 13 bytes as they stand.
std::string cutname(std::string_view name);
// "Last, First" of two such names, as the viewer and the update run's change lines show it.
std::string shownname(std::string_view firstName, std::string_view lastName);

// The slot group of slot s: " A" (1-34), " O" (35-46), " I" (47-53), "IR" (54-63).
const char* slotgroup(int s);

// The 46-character line of slot s: id left-aligned in 9 columns; last name, ", ", first name
// (each cut) in 28; a blank and the jersey's digits right-aligned in 3 (cut to its first 3
// characters); the position's label right-aligned in 3 (a code above 14 shows its number);
// a blank; the slot group.
std::string viewerline(int s, std::uint16_t id, std::uint8_t jersey, std::uint8_t positionCode,
                       std::string_view firstName, std::string_view lastName);

struct ViewResult {
    Status status;  // ok when the file was read
    std::string path;
    std::vector<std::string> lines;  // in slot order; a slot with file id 0 and an empty
                                     // league slot has no line
};

// The viewer's lines for team t's update file, inputFolder + updatefilename(leagueName, t),
// descrambled with the loaded league's key byte for t. The file is only read, never created. A file
// longer than 1890 bytes is listed from its first 1890 bytes. A missing, unreadable or short file
// gives no lines and a "DepthPost" box that names the file and the reason; so does t outside 1..30
// (no team selected). t is the selected team number: the drop-down's selected position + 1.
ViewResult viewerlines(const ProgramState& state, int t, Reporter& reporter);

}  // namespace dp
