// SPDX-License-Identifier: GPL-3.0-or-later
// Applying the owners' update files to the commissioner's league: "Update League Rosters".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/files.h"
#include "io/status.h"
#include "updates/backup.h"
#include "updates/history.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

enum class ApplyMode {
    write,   // back up, then write into the game files
    dryRun,  // the same checks and lines, plus what would change; writes and creates nothing
};

enum class FileOutcome {
    applied,  // the roster was (or would be) written
    refused,  // not the right length, or its players differ from the team's
    skipped,  // not of a team of the league, unreadable, no roster to write to, or a failed write
};

// Why a file had its outcome, one code for each check of the run, for scripts and reports.
enum class FileReason {
    updated,        // applied
    notATeam,       // its number is no team the league declares: passed over
    unreadable,     // it could not be read
    wrongLength,    // not 1890 bytes
    playersDiffer,  // its players are not the team's (a trade the owner has not seen yet)
    otherCopy,      // the team's players, made from another copy of the league (key byte)
    wrongTeam,      // exactly another team's players: the owner picked the wrong team
    otherLeague,    // matches no team under any key: another league or season
    noRoster,       // the league file holds no roster for the team
    rosterOutside,  // the team's roster would lie outside the league file
};

enum class ChangeKind { player, jersey, position, name };

// One change the file makes to a slot. Player and jersey changes are numbers (the id, the
// jersey byte); position and name changes are the label and "Last, First" as the lines show
// them, for the update file's player `player`. A jersey change names the slot's player in
// `player` too (0 for a player change).
struct SlotChange {
    int slot = 0;
    ChangeKind kind = ChangeKind::player;
    std::uint16_t player = 0;
    int fromNumber = 0;
    int toNumber = 0;
    std::string fromText;
    std::string toText;
};

// How one listed update file was handled, in the order handled.
struct FileReport {
    std::string file;  // its name, without the folder
    int team = 0;      // the team number its name stands for
    // The team's name without its trailing blanks; none when the number is no team of the league.
    std::optional<std::string> teamName;
    FileOutcome outcome = FileOutcome::skipped;
    FileReason reason = FileReason::notATeam;
    std::vector<std::string> reasons;  // its message-list lines, but for the per-slot changes
    // For a file whose players differ (see refusal.h).
    std::vector<std::uint16_t> missing;
    std::vector<std::uint16_t> unexpected;
    std::optional<std::uint8_t> madeWithKey;
    int belongsToTeam = 0;
    bool otherLeague = false;
    // For an applied file: what it changes (or would change) in each slot, in slot order; a
    // dry run also lists them as lines.
    std::vector<SlotChange> changes;
};

// The line "  slot S: ..." that a dry run lists for change.
std::string changeline(const SlotChange& change);

// The ends of the lines a run gives a file of a team of the league: after the team's name, when
// its roster was written, and when it was not. Written once: the preview rewords them.
inline constexpr std::string_view kUpdatedEnding = " succesfully updated!";
inline constexpr std::string_view kNotUpdatedEnding = " was not updated!";

struct ApplyResult {
    // ok, or the first file fault: a backup, an update file that could not be read, the league
    // folder listing, a write or the closing of a game file. Each was reported in a box.
    Status status;
    UndoChange undo = UndoChange::keep;  // enable once both backups were made
    int applied = 0;                     // files whose roster was (or would be) written
    std::vector<FileReport> files;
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
//   roster differ from league file!" and " was not updated!", then lines beginning with two
//   blanks that say which players differ or where the file comes from (refusal.h);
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
// A run that writes refuses a league read without its prints (for reading only, or for a dry
// run: see OpenReads), whose files it could not show to be still as read, before anything.
// In ApplyMode::dryRun no backup is made and no game file is opened for writing; under each
// team that would be applied come lines "  slot S: ..." telling what would change.
ApplyResult applyupdatefiles(ProgramState& state, Reporter& reporter,
                             ApplyMode mode = ApplyMode::write);

// The game files' bytes as a caller read them.
struct GameFileBytes {
    io::FileBytes league;
    io::FileBytes player;
};

// applyupdatefiles in ApplyMode::dryRun over filesNow, the league file's and the player file's
// bytes as the caller has just read them, instead of reading both files again: for a caller
// that knows they are what the files hold now (it read them a moment ago, under a lock that
// keeps other runs of DepthPost from writing them since). The run still takes its shared locks.
ApplyResult dryrunupdatefiles(ProgramState& state, Reporter& reporter, GameFileBytes filesNow);

// The update files of a run as the league's history keeps them (history.h): the names the run
// handled, in its order, and the bytes of those it read.
struct KeptRunFiles {
    std::vector<std::string> names;
    std::vector<KeptUpdateFile> files;
};

// dryrunupdatefiles over the game files' bytes filesNow and the update files kept, instead of the
// input folder's: the run that a history entry keeps, done again in memory to tell what it did.
// Reads, locks and writes nothing; a name without kept bytes counts as a file that could not be
// read.
ApplyResult dryrunkeptfiles(ProgramState& state, Reporter& reporter, GameFileBytes filesNow,
                            const KeptRunFiles& kept);

// applyupdatefiles in ApplyMode::write over filesNow, the league file's and the player file's
// bytes from which state.league's prints were taken a moment ago (an open for an update, under
// its lock), instead of reading both files whole again: the run checks through the descriptors
// it writes, by a print of each file, that they still hold exactly these bytes (else it stops
// before anything, as when the files changed), and its plan changes them in place.
ApplyResult applyupdatefiles(ProgramState& state, Reporter& reporter, GameFileBytes filesNow);

// A test seam: pause runs in a run that writes after its check of the game files and its new
// backups, right before its first write, where the game may save the league (which takes no
// lock). An empty function: none.
void setpausebeforewrites(std::function<void()> pause);
// The same after the run's last check that the files are as read, right before its first write:
// where the game may write a file that the run is about to write.
void setpauseafterchecks(std::function<void()> pause);
// The same after the run's last write and flush, before it checks that the files it wrote are
// still the league's.
void setpauseafterwrites(std::function<void()> pause);

}  // namespace dp
