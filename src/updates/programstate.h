// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide state of one run of DepthPost: the open league and its player-file code
// table, the two working folders, the backup paths, the team selection and the three
// commissioner options. The window program owns one; the command-line program builds one per
// command from its arguments. It lives here, below src/program, because the procedures of this
// layer (creating an update file, the update run, undo) take it (docs/architecture.md).
#pragma once

#include <string>

#include "league/leaguemodel.h"
#include "league/playercodes.h"

namespace dp {

struct ProgramState {
    LeagueModel league;
    PlayerCodeTable codes;
    std::string inputFolder;   // always ends with a separator ('/'; '\' on Windows)
    std::string outputFolder;  // always ends with a separator
    std::string leagueBackupPath;
    std::string playerBackupPath;
    int selectedPosition = -1;  // position in the team drop-down, -1 = none
    bool verifyRosters = true;
    bool allowNameChanges = true;
    bool allowPositionChanges = true;
    // How many update runs the league's history keeps (updates/history.h).
    int keptRuns = 20;

    // The selected team number, 0 when none is selected.
    int selectedteam() const { return teamatposition(selectedPosition); }
};

}  // namespace dp
