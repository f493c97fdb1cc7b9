// SPDX-License-Identifier: GPL-3.0-or-later
// The report of an update run (or of its dry run) that the commissioner posts to the league: the
// league and the date; per team what was updated, by player name (slot moves, jerseys, names,
// positions), what was refused, why in plain words and what to tell the owner, and who sent no
// file; the files passed over and why. As plain text, Markdown or BBCode, in UTF-8 (the game's
// names read as Latin-1). The words for one file are here too, for depthpost-cli's JSON.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "program/playernames.h"
#include "updates/applyupdates.h"
#include "updates/programstate.h"

namespace dp {

enum class ReportFormat { text, markdown, bbcode };

// The code of a reason, as scripts see it: "updated", "not-a-team", "unreadable",
// "wrong-length", "players-differ", "other-copy", "wrong-team", "other-league", "no-roster",
// "roster-outside".
const char* reasoncode(FileReason reason);

// Why the file had its outcome, as one plain sentence ("Updated." for an applied file).
std::string whywords(const FileReport& file, const LeagueModel& league);
// What the commissioner tells the file's owner so that his next file is taken, as one sentence;
// empty when the owner has nothing to do (an applied file, or a fault on the league's side).
std::string ownerwords(const FileReport& file, const LeagueModel& league);
// For a file whose players differ: the players in the file that are not on the team's roster,
// then the roster's players that the file lacks, each with his name.
std::vector<std::string> differwords(const FileReport& file, PlayerNames& names);
// For an applied file: what changes, by player name, in slot order: each player's move from his
// slot to another ("NAME: slot 2 to slot 1"), a player new on the roster, a player who leaves
// it, and the jersey, position and name changes; the players who leave come last.
std::vector<std::string> changewords(const FileReport& file, PlayerNames& names);

// The report of result, the run of state's league (dryRun: its dry run) at time when.
std::string runreport(const ProgramState& state, const ApplyResult& result, bool dryRun,
                      std::time_t when, PlayerNames& names, ReportFormat format);

// when as the local date and time, "2026-12-03 14:05", and in UTC as ISO 8601,
// "2026-12-03T13:05:09Z"; empty when the system cannot tell.
std::string localminute(std::time_t when);
std::string utcsecond(std::time_t when);

}  // namespace dp
