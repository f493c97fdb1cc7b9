// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and undo of the two game files. Before every update run both files are copied to
// leagueName + ".tbf1" (the league file) and ".tbf2" (the player file) in the data folder;
// "Undo Last Update" writes them back and removes them. One level of undo.
//
// Every backup is complete before it replaces anything: it is written under a temporary name,
// flushed and renamed into place, so a failure never leaves a half-written backup; and a new
// pair of backups replaces the earlier pair only once both are complete. The game files
// themselves are only ever written in place, restores too: a symbolic link still leads to the
// league, a hard-linked name sees the restore, mode, owner and group stay, and nothing is made
// in the league's folder.
//
// Both hold an exclusive lock on both game files and on the backup folder for their whole run
// (see io/filelock.h), so two runs (two windows, a window and depthpost-cli, two scripts) never
// interleave: the second waits a little, then refuses and changes nothing.
#pragma once

#include <string>

#include "io/filelock.h"
#include "io/status.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

// What a command does to the enabled state of "Undo Last Update".
enum class UndoChange { keep, enable, disable };

// Sets state.leagueBackupPath and state.playerBackupPath to folder + leagueName + ".tbf1" and
// ".tbf2" (a '/' is put after folder unless it ends in one). Call after a league is opened.
void setbackuppaths(ProgramState& state, const std::string& folder);

// Beside the backups, leagueBackupPath + ".source" records the league file (its absolute path)
// they were made from: backups carry only the league's name, and undo must not put another
// league of the same name over this one. Its first line is that path; the lines after it say
// what the game files held when the update run ended ("after ...") and that a restore has begun
// ("restoring").
std::string backupsourcepath(const ProgramState& state);

// Where a confirmed undo over newer files keeps those files: leagueBackupPath + ".replaced" and
// playerBackupPath + ".replaced".
std::string replacedleaguepath(const ProgramState& state);
std::string replacedplayerpath(const ProgramState& state);

// Takes the locks of an update run or undo: exclusive locks on the league file, the player file
// and the backup folder (made first when makefolder and it is missing). When another run holds
// one, the message names the league and says that another update is running.
Status lockforupdate(io::FileLocks& locks, const ProgramState& state, bool makefolder);

// Why a command that would write (an update run, creating an update file) refuses when the game
// files no longer hold what state.league's prints say they held: what the model was read from,
// or what this program's own last update run or undo left. The file's path and ": " come first.
inline constexpr const char* kFilesChangedText =
    "the league files have changed since they were opened (the game or another copy of "
    "DepthPost has written them); open the league again";

// Whether the game files' bytes (as just read) are still what league's prints say; an error
// naming the league file with kFilesChangedText when not. A model whose prints are not known
// (one not read from files) passes.
Status filesasremembered(const LeagueModel& league, std::string_view leagueBytes,
                         std::string_view playerBytes);

// After an update run: records in the backups' record what the game files hold now, so that
// undo can tell when the game has rewritten them since.
Status recordfilesafterrun(const ProgramState& state);

struct BackupResult {
    Status status;  // ok when both backups hold the game files as they are now
    // When status is an error: true when the backups are exactly as they were before the call
    // (so an earlier update can still be undone), false when they were replaced.
    bool earlierKept = true;
};

// Makes the backups of both game files, creating their folder when it is missing. Opens no
// game file for writing. REQUIRES: the caller holds lockforupdate's locks (or none are needed). A
// killed process must never leave a pair that does not belong together, so the new pair is made
// beside the earlier one: the league file is copied to leagueBackupPath + ".new", the player file
// to playerBackupPath + ".new", then the source record to backupsourcepath + ".new"; that record,
// written last, marks the new pair complete. Only then are the three renamed over the earlier
// files, the source record last. A failure before that leaves the earlier pair as it was
// (earlierKept). Before it starts, it settles what an earlier, interrupted call left behind: a
// complete new pair (its record is there) is put in place, an incomplete one is removed, and so are
// the temporary files of killed copies beside the backups. Reports nothing: the caller does.
BackupResult backupleague(const ProgramState& state);

struct UndoResult {
    Status status;          // ok when both files were restored and both backups removed
    bool restored = false;  // both game files hold their backups' bytes
    UndoChange undo = UndoChange::keep;
    // The game files no longer hold what the update run left in them (the game has played on):
    // nothing was done and nothing was shown; status.message() tells what would be lost.
    bool newerFiles = false;
};

// What undo does when the game files changed after the update run.
enum class OverNewer {
    refuse,  // restore nothing; report newerFiles for the caller to ask or refuse
    restore  // the user agreed: keep the current files as the ".replaced" files, then restore
};

// "Undo Last Update": under lockforupdate's locks, first settles what an interrupted
// backupleague left (as backupleague does), then
// - refuses (newerFiles, no box) when the record says that the game files held something else
//   when the run ended, unless overNewer is restore: then copies them to the ".replaced" files
//   first;
// - checks that both game files can be written, records that the restore begins, writes
//   leagueBackupPath's bytes into the league file and playerBackupPath's into the player file
//   in place, flushed, then deletes both backups and, last, their record. Deletes nothing
//   unless both restores succeeded; an undo that was cut off after the restore began is
//   finished by the next one without asking.
// No backups at all: a box says that there is nothing to undo (undo disable). A missing backup,
// or a source record that names another league file, restores nothing. Every failure shows a
// "DepthPost" box that names the file and the reason; while a backup may still be needed both
// backups are kept and undo stays available (undo keep). After both restores, undo is disabled
// even when a backup could not be deleted, and state.league's prints are those of the restored
// files. Adds no line.
UndoResult undolastupdate(ProgramState& state, Reporter& reporter,
                          OverNewer overNewer = OverNewer::refuse);

}  // namespace dp
