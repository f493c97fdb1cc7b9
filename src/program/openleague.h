// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a league file: the one procedure behind File > Open League File, the LEAGUE argument
// of depthpost-cli, the tests' fixtures and the fuzzers, so that all of them load a league and
// report what went wrong in the same words.
#pragma once

#include <functional>
#include <string>

#include "io/filelock.h"
#include "league/leaguefile.h"
#include "program/lockwait.h"
#include "updates/backup.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

// The title of the box for a file that is not a league file DepthPost can read.
inline constexpr const char* kRejectedTitle = "Error";

// Reads the league file at path and the player file beside it into state.league and
// state.codes.
// - An empty path gives cancelled and path equal to the open league's leagueFilePath gives
//   alreadyOpen; neither shows anything.
// - A rejected file shows an "Error" box with the reason; a file that cannot be read shows a
//   "DepthPost" box that names it and why. Both leave state exactly as it was.
// - A loaded league gets its backup paths in backupFolder (see setbackuppaths); then loaded
//   runs (the caller's own steps for a new league, when given), and last, when parts of the
//   files were not used, a "DepthPost" box names the file and lists them (at most 20, then how
//   many more).
// reads says what is read (see readleaguefile); leagueBytes and playerBytes, when given, get the
// league file's bytes and what was read of the player file on loaded.
// Returns the outcome.
OpenOutcome openleague(const std::string& path, ProgramState& state,
                       const std::string& backupFolder, Reporter& reporter,
                       const std::function<void()>& loaded = {}, WhenOpen whenOpen = WhenOpen::keep,
                       OpenReads reads = OpenReads::wholeFiles,
                       io::FileBytes* leagueBytes = nullptr, io::FileBytes* playerBytes = nullptr);

// What a league is opened for. Each use brings its own rules for the locks, for what a cut-off
// update run or undo of the league left, and for what is read.
enum class LeagueUse {
    // Read once by a command that writes no game file (depthpost-cli info, scan, view, create):
    // nothing is recovered; the league file is read under a shared lock, of the player file
    // only what the rosters name (OpenReads::rostersOnly, no prints), and the league file's bytes
    // are handed back.
    readOnce,
    // Kept open to be updated, undone or read again later (the window): what a cut-off run or
    // undo left is brought to a whole state first, its box shown; the open goes on whatever came
    // of it (the caller may offer Undo). Both files are read whole, with prints, under a shared
    // lock.
    keepOpen,
    // Updated at once (depthpost-cli apply): recovered first, and a league that could not be
    // brought to one whole state is not opened (failed, a box says why). The league file is
    // locked exclusively before it is read, until the OpenedLeague goes, so that no other run
    // writes it between the read and the update's own writes. Both files read whole, with prints,
    // and their bytes handed back.
    update,
    // Checked for an update that writes nothing (depthpost-cli apply --dry-run): as update (the
    // same recovery first, the same exclusive lock held, both files read whole and their bytes
    // handed back), but without the prints, which only a run that writes compares: the dry run
    // checks the bytes handed back. Never write a league opened so.
    dryRun,
};

// What openleaguefor leaves to its caller.
struct OpenedLeague {
    OpenOutcome outcome = OpenOutcome::cancelled;
    Recovery recovery;          // what the recovery before the read found (all but readOnce)
    io::FileLocks locks;        // update, dryRun: the league file's exclusive lock
    io::FileBytes leagueBytes;  // readOnce, update, dryRun, loaded: the league file as read
    io::FileBytes playerBytes;  // update, dryRun, loaded: the player file as read
};

// Opens the league at path for use: recovery (as use says, with the backups in backupFolder),
// then the league file's lock, then openleague with the reads of use. While another DepthPost run
// holds the league file, the wait goes through wait (the window: its wait box; LockWaitView's
// own: a plain wait), up to io::lockwait(); a lock that is still busy then, or that the user gave
// up on, fails the open with a box that names the file and says that another update of the league
// is running. Every box goes to reporter. An empty path gives cancelled and does nothing.
// loaded and whenOpen are openleague's. Fills opened and returns its outcome.
OpenOutcome openleaguefor(LeagueUse use, const std::string& path, ProgramState& state,
                          const std::string& backupFolder, Reporter& reporter, LockWaitView& wait,
                          OpenedLeague& opened, const std::function<void()>& loaded = {},
                          WhenOpen whenOpen = WhenOpen::keep);

}  // namespace dp
