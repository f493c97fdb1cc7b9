// Backup and undo of the two game files. Before every update run both files are copied to
// leagueName + ".tbf1" (the league file) and ".tbf2" (the player file) in the data folder;
// "Undo Last Update" copies them back and removes them. One level of undo.
//
// Every copy is complete before it replaces anything: it is written under a temporary name,
// flushed and renamed into place, so a failure never leaves a half-written backup or game file;
// and a new pair of backups replaces the earlier pair only once both are complete.
#pragma once

#include <string>

#include "io/status.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

// What a command does to the enabled state of "Undo Last Update".
enum class UndoChange { keep, enable, disable };

// Sets state.leagueBackupPath and state.playerBackupPath to folder + leagueName + ".tbf1" and
// ".tbf2" (a '/' is put after folder unless it ends in one). Call after a league is opened.
void setbackuppaths(ProgramState& state, const std::string& folder);
// The same in io::datafolder(): the program's folder when it is writable, else the per-user
// data folder.
void setbackuppaths(ProgramState& state);

// Beside the backups, leagueBackupPath + ".source" records the league file (its absolute path)
// they were made from: backups carry only the league's name, and undo must not put another
// league of the same name over this one.
std::string backupsourcepath(const ProgramState& state);

struct BackupResult {
    Status status;  // ok when both backups hold the game files as they are now
    // When status is an error: true when the backups are exactly as they were before the call
    // (so an earlier update can still be undone), false when they were replaced.
    bool earlierKept = true;
};

// Makes the backups of both game files, creating their folder when it is missing. Opens no
// game file for writing. A killed process must never leave a pair that does not belong
// together, so the new pair is made beside the earlier one: the league file is copied to
// leagueBackupPath + ".new", the player file to playerBackupPath + ".new", then the source
// record to backupsourcepath + ".new"; that record, written last, marks the new pair complete.
// Only then are the three renamed over the earlier files, the source record last. A failure
// before that leaves the earlier pair as it was (earlierKept).
// Before it starts, it settles what an earlier, interrupted call left behind: a complete
// new pair (its record is there) is put in place, an incomplete one is removed, and so are
// the temporary files of killed copies beside the backups. Reports nothing: the caller does.
BackupResult backupleague(const ProgramState& state);

struct UndoResult {
    Status status;          // ok when both files were restored and both backups removed
    bool restored = false;  // both game files hold their backups' bytes
    UndoChange undo = UndoChange::keep;
};

// "Undo Last Update": first settles what an interrupted backupleague left (as backupleague
// does), then copies leagueBackupPath over the league file and playerBackupPath over
// the player file, then deletes both backups and their source record. Deletes nothing unless
// both restores succeeded. A missing backup, or a source record that names another league
// file, restores nothing. Every failure shows a "DepthPost" box that names the file
// and the reason; while a backup may still be needed (nothing or only one file restored) both
// backups are kept and undo stays available (undo keep). After both restores, undo is
// disabled even when a backup could not be deleted. Adds no line.
UndoResult undolastupdate(const ProgramState& state, Reporter& reporter);

}  // namespace dp
