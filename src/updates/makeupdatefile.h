// SPDX-License-Identifier: GPL-3.0-or-later
// Creating an owner's update file: "Create DepthPost File".
#pragma once

#include <string>
#include <string_view>

#include "io/status.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

struct CreateResult {
    Status status;     // ok when the file was written; else names the file and the reason
    std::string path;  // outputFolder + updatefilename(leagueName, t)
};

// Writes team t's update file into state.outputFolder: the 189 roster bytes at the team's
// rosterPos in the league file as it is on disk now, then one entry per slot (position code,
// first name, last name) as the files hold them now, so that a file made after this program's
// own update run matches the roster it wrote. A file of that name is replaced whole.
// On success shows the "Finished" box with the path as written and adds the line
// "DepthPost file created for " + the team's 17-character name.
// Holds shared locks on both game files while it reads them; refuses when they no longer hold
// what the model was read from (the names would be another season's).
// On failure (no league, t not a team of the team list, a team without a roster in the league
// file, another update running, the game files changed since the league was opened, the league
// file unreadable or too short, the file not writable) shows a "DepthPost"
// box that names the file and the reason, adds no line, and leaves any older file untouched.
// t is the selected team number: the drop-down's selected position + 1.
CreateResult makeupdatefile(const ProgramState& state, int t, Reporter& reporter);
// The same for a league state.league just read from leagueBytesOfOpen (the league file as the
// open read it, with the player file under the same locks), by a command that is done after
// this: the roster block comes from those bytes and the entries from the model of them, so
// neither game file is read again and nothing needs to be compared.
CreateResult makeupdatefile(const ProgramState& state, int t, Reporter& reporter,
                            std::string_view leagueBytesOfOpen);

// The text of the "Finished" box for an update file written at path.
std::string createdmessage(const std::string& path);

}  // namespace dp
