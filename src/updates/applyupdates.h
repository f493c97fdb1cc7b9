// Applying the owners' update files to the commissioner's league: "Update League Rosters".
#pragma once

#include "io/status.h"
#include "updates/backup.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

enum class ApplyMode {
    write,   // back up, then write into the game files
    dryRun,  // the same checks and lines, plus what would change; writes and creates nothing
};

struct ApplyResult {
    // ok, or the first file fault: a backup, an update file that could not be read, the league
    // folder listing, a write or the closing of a game file. Each was reported in a box.
    Status status;
    UndoChange undo = UndoChange::keep;  // enable once both backups were made
    int applied = 0;                     // files whose roster was (or would be) written
};

// Under exclusive locks on both game files and the backup folder (lockforupdate; a dry run takes
// shared locks on the game files), checks that both game files can be opened for writing and
// still hold what state.league's prints say (see kFilesChangedText), else stops before anything
// is written. Then backs up both game files (backupleague), then handles every file of
// state.inputFolder that matches leagueName + ".D??" (letter case ignored), in ascending byte
// order of the names:
// - a team number outside 1..teamCount: passed over without a word;
// - a file that cannot be read: a "DepthPost" box, a reason line and " was not updated!";
//   the run goes on;
// - not 1890 bytes: " depthpost file does not appear to be valid!", " was not updated!" and a
//   "Sorry" box;
// - state.verifyRosters and the sorted ids differ from the model's: " players on depthpost
//   roster differ from league file!" and " was not updated!";
// - a team whose roster the league file never held, or whose 189-byte block would lie outside
//   the league file: a reason line and " was not updated!";
// - otherwise the 189 bytes go to the league file at rosterPos, " succesfully updated!", and
//   the changed positions and names (when allowed) of players the model knows go to the
//   player file.
// Lines start with the team's name without its trailing blanks. A failed backup stops the run
// before any game file is opened for writing (undo keep, or disable when the new, complete
// backups had replaced the earlier ones). A failed write stops the run; undo is enabled so the
// run can be rolled back. The model is only read, but for its prints: after a run that wrote,
// they are what the run left in the files, and a run without a fault records them in the
// backups' record for undo (recordfilesafterrun).
// In ApplyMode::dryRun no backup is made and no game file is opened for writing; under each
// team that would be applied come lines "  slot S: ..." telling what would change.
ApplyResult applyupdatefiles(ProgramState& state, Reporter& reporter,
                             ApplyMode mode = ApplyMode::write);

}  // namespace dp
