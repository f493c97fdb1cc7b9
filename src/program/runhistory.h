// SPDX-License-Identifier: GPL-3.0-or-later
// What is said about the kept history of a league's update runs (updates/history.h), the same in
// the window's Update History and in depthpost-cli's history, report --run and undo --run: one
// line of columns a run, the words for its teams, and its report, made again from what its entry
// keeps (the league as it was before the run and the update files it read).
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "program/runreport.h"
#include "updates/applyupdates.h"
#include "updates/history.h"
#include "updates/programstate.h"

namespace dp {

// What is said of a league whose history keeps no run (the window's pane, depthpost-cli history).
inline constexpr const char* kNoRunsKept = "No update run of this league has been kept yet.";

// Whether the league's files now hold what the run left, what was there before it, or neither.
enum class LeagueSince { asLeft, asBefore, changed, unknown };

// The history of the league at leagueFile whose backups lie in backupFolder, with each entry's
// LeagueSince taken from the league's files as they are now (read once for all entries).
struct RunHistory {
    History history;
    std::vector<LeagueSince> since;  // one per entry of history.entries
};
RunHistory runhistory(const std::string& leagueFile, const std::string& backupFolder);

// The columns of one run, as the window's list shows them and the CLI prints them:
// "7", "2027-01-04 07:30 UTC", the input folder, "3 updated", "1 refused", "0 skipped",
// "changed since" / "as the run left it" / "as before the run" / "unknown", "412 KB".
struct HistoryColumns {
    std::string number;
    std::string time;
    std::string inputFolder;
    std::string updated;
    std::string refused;
    std::string skipped;
    std::string since;
    std::string disk;
};
HistoryColumns historycolumns(const HistoryEntry& entry, LeagueSince since);
// The column headings: "Run", "Date", "Input folder", "Updated", "Refused", "Skipped",
// "League since", "On disk".
HistoryColumns historyheadings();

// The teams of each outcome ("Updated: Team A, Team B", in UTF-8), for the list's details and
// the CLI, and a line when the run changed nothing.
std::vector<std::string> historyteamlines(const HistoryEntry& entry);

// The run of entry, made again by a dry run of the update files it kept over the league as it
// was before the run (so names and reasons are the run's own): its state (the league as it was),
// its result, the player file's bytes for the players' names, and when it was made. An error
// names the entry's file and what is wrong with it.
struct RemadeRun {
    ProgramState state;
    ApplyResult result;
    io::FileBytes playerBytes;
    std::time_t when = 0;
};
Status remakerun(const HistoryEntry& entry, RemadeRun& run);

// The report of the run of entry (remakerun, then runreport).
Status historyreport(const HistoryEntry& entry, ReportFormat format, std::string& report);

}  // namespace dp
