// SPDX-License-Identifier: GPL-3.0-or-later
// The history of a league's update runs: every run keeps, beside the backups, one numbered entry
// with what it takes to put the league back as it was before that run, and to tell what the run
// did. The last keptRuns entries stay (kDefaultKeptRuns by default); older ones are pruned, the
// oldest first. The one-level undo pair (backup.h) stays as it is; the history goes beyond it.
//
// The entries of the league named NAME lie in the folder NAME.history beside NAME.tbf1, one file
// each: "run-" and the run's number (four digits or more). An entry is a text header, one field a
// line as the run's record has it, ending in "end", followed by three zstd frames: the league
// file and the player file as they were before the run, and the update files the run read (each
// as its escaped name, a blank, its length, a newline and its bytes). The header holds the prints
// of both files before the run, so that what is read back is checked before it is written
// anywhere, and the prints the run left, so that the history can tell whether the league changed
// since.
//
// An entry is made as part of the run's new backups: written whole and flushed as "run-new"
// before the run's record says it is done, and given its number when the backups go in place
// (placenewbackups, and the recovery of a run that was done but for that). A run that is put
// back, or that stops before it is done, leaves no entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/files.h"
#include "io/status.h"

namespace dp {

inline constexpr int kDefaultKeptRuns = 20;
inline constexpr int kMaxKeptRuns = 9999;

// One update file a run handled, as its entry keeps it.
struct HistoryFile {
    std::string file;      // its name, without the folder
    int team = 0;          // the team number its name stands for
    std::string teamName;  // empty when the number is no team of the league
    int outcome = 0;       // a FileOutcome
    int reason = 0;        // a FileReason
    bool operator==(const HistoryFile&) const = default;
};

// An update file's bytes, by name.
struct KeptUpdateFile {
    std::string name;
    std::string bytes;
    bool operator==(const KeptUpdateFile&) const = default;
};

struct HistoryEntry {
    int number = 0;         // from 1 up, in the order of the runs
    std::string path;       // the entry's file
    std::int64_t time = 0;  // when the run was made: seconds since 1970-01-01 UTC
    // The game files, every link resolved, as the run's record names them.
    std::string leagueFile;
    std::string playerFile;
    std::string inputFolder;  // where the run found the update files
    // The commissioner's options of the run (which decide what it applied).
    bool verifyRosters = true;
    bool allowNameChanges = true;
    bool allowPositionChanges = true;
    // What the game files held before the run, and what the run left in them.
    io::ContentsPrint leagueBefore;
    io::ContentsPrint playerBefore;
    io::ContentsPrint leagueAfter;
    io::ContentsPrint playerAfter;
    std::vector<HistoryFile> files;  // every file the run handled, in the order handled
    std::int64_t diskBytes = 0;      // what the entry takes on disk
    bool operator==(const HistoryEntry&) const = default;

    // The run wrote anything into the game files.
    bool changedleague() const {
        return leagueBefore != leagueAfter || playerBefore != playerAfter;
    }
};

// Every function below takes the history's folder (historyfolder in backup.h).

// What a run keeps of itself: its header and the bytes its entry is made of.
struct RunForHistory {
    HistoryEntry entry;  // number, path and diskBytes are set when it is made
    std::vector<std::string_view> leagueBefore;  // the league file before the run, in pieces
    std::vector<std::string_view> playerBefore;
    std::vector<KeptUpdateFile> updateFiles;  // the update files the run read
};

// The entry's bytes: header and frames (an error only when compression failed).
Status historyentrybytes(const RunForHistory& run, std::string& bytes);

// Writes the pending entry "run-new" of a run, flushed, with its folder made when missing (only
// the user may write it). REQUIRES: the caller holds the backup folder's lock.
Status makependingentry(const std::string& folder, const RunForHistory& run);
// The same with the entry's bytes made before (historyentrybytes).
Status writependingentry(const std::string& folder, const std::string& bytes);
// Gives the pending entry, when there is one, the next number (one more than the highest there):
// the last step before the new backups go in place. Ok when there was none.
Status placependingentry(const std::string& folder);
// Removes the pending entry (a run put back, or one that stopped before it wrote). Ok when there
// was none.
Status discardpendingentry(const std::string& folder);
// True when a pending entry is there.
bool pendingentrythere(const std::string& folder);
// The pending entry's path (for its temporaries).
std::string pendingentrypath(const std::string& folder);
// Removes the oldest entries until at most keep are left (keep at least 1).
Status prunehistory(const std::string& folder, int keep);

// The history as read, newest first. An entry that cannot be read or is damaged is left out and
// named in damaged. A history folder that is not there is an empty history; one that others may
// write is an error (io::checktrustedfolder).
struct History {
    Status status;
    std::vector<HistoryEntry> entries;
    std::vector<std::string> damaged;  // for each entry left out: its file and why
};
History readhistory(const std::string& folder);

// What an entry keeps, read back: the game files as they were before the run, each checked
// against its print, and the update files the run read.
struct EntryContents {
    io::FileBytes league;
    io::FileBytes player;
    std::vector<KeptUpdateFile> updateFiles;
};
// Reads entry's file again (it must be the program's own), decompresses and checks the prints.
// An error names the entry's file and what is wrong.
Status readentry(const HistoryEntry& entry, EntryContents& contents);

// Parses an entry's header from the start of its bytes; nothing when it is no whole header.
// headerLength is set to the length of the header, where the frames begin.
std::optional<HistoryEntry> parseentryheader(std::string_view bytes, std::size_t& headerLength);

// "2027-01-04 07:30 UTC" for time.
std::string historytime(std::int64_t time);

}  // namespace dp
