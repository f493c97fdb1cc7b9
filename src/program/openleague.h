// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a league file: the one procedure behind File > Open League File, the LEAGUE argument
// of depthpost-cli, the tests' fixtures and the fuzzers, so that all of them load a league and
// report what went wrong in the same words.
#pragma once

#include <functional>
#include <string>

#include "league/leaguefile.h"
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
// reads says what is read (see readleaguefile); leagueBytes, when given, gets the league file's
// bytes as read on loaded.
// Returns the outcome.
OpenOutcome openleague(const std::string& path, ProgramState& state,
                       const std::string& backupFolder, Reporter& reporter,
                       const std::function<void()>& loaded = {}, WhenOpen whenOpen = WhenOpen::keep,
                       OpenReads reads = OpenReads::wholeFiles,
                       io::FileBytes* leagueBytes = nullptr);

}  // namespace dp
