// SPDX-License-Identifier: GPL-3.0-or-later
// The rules for touching the game's two files, which the game and other copies of DepthPost use
// too: the locks a writing command takes, the one check that the files still hold what this
// program last read or wrote, and the plan of a run's writes, made in memory before the first
// byte is written so that the run knows (and records) what it will leave.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/filelock.h"
#include "io/files.h"
#include "io/status.h"
#include "league/leaguemodel.h"
#include "updates/programstate.h"

namespace dp {

// Why a command that would write (an update run, creating an update file) refuses when the game
// files no longer hold what state.league's prints say they held: what the model was read from,
// or what this program's own last update run or undo left. The file's path and ": " come first.
inline constexpr const char* kFilesChangedText =
    "the league files have changed since they were opened (the game or another copy of "
    "DepthPost has written them); open the league again (File > Open League File)";

// Whether the game files' bytes (as just read) are still what league's prints say; an error
// naming the league file with kFilesChangedText when not. A model whose prints are not known
// (one not read from files) passes.
Status filesasremembered(const LeagueModel& league, std::string_view leagueBytes,
                         std::string_view playerBytes);
// The same for the prints of the bytes as just read.
Status filesasremembered(const LeagueModel& league, const io::ContentsPrint& leagueNow,
                         const io::ContentsPrint& playerNow);

// Why a command that needs the backups (an update run, undo) cannot run without a data folder.
inline constexpr const char* kNoBackupFolder =
    "There is no folder for the backups: HOME is not set and the password database gives this "
    "user no home folder";

enum class BackupFolder { mustExist, makeWhenMissing };

// The locks a procedure takes, for a caller that waits for them first (the window's wait box):
// - an update run or undo: both game files (those that are there) and the backup folder of
//   leagueBackupPath (when it is there), exclusively;
std::vector<io::LockTarget> updatelocks(const std::string& leagueFile,
                                        const std::string& playerFile,
                                        const std::string& leagueBackupPath);
std::vector<io::LockTarget> updatelocks(const ProgramState& state);
// - a command that only reads the open league's files (creating an update file, a dry run):
//   both game files, shared.
std::vector<io::LockTarget> readlocks(const LeagueModel& league);

// Takes the locks of an update run or undo: exclusive locks on the league file, the player file
// and the backup folder (made first, flushed in its parent, when makeWhenMissing and it is
// missing). When another run holds one, the message names the league and says that another
// update is running. The game files are state.league's.
Status lockforupdate(io::FileLocks& locks, const ProgramState& state, BackupFolder folder);
// The same for the game files at leagueFile and playerFile (those that are there) and the
// backup folder of leagueBackupPath (when it is there).
Status lockforupdate(io::FileLocks& locks, const std::string& leagueFile,
                     const std::string& playerFile, const std::string& leagueBackupPath);

// Makes the game file open as file hold exactly bytes (a restore, a put-back), through its
// descriptor, flushed: refused before the first write when the path no longer names that file
// or another program wrote it since it was read through the descriptor (InPlaceFile::readall),
// and checked again after the write (not replaced, cut short or made longer meanwhile).
Status rewritewhole(io::InPlaceFile& file, std::string_view bytes);

// What a plan keeps of its file. A run that writes needs both the bytes as read (its backups,
// its record, a put-back) and as they will be; a dry run, which writes nothing, only the bytes
// as they will be.
enum class PlanKeeps { beforeAndAfter, afterOnly };

// A game file as a run plans it: its bytes as read, and the bytes it will hold after the run's
// writes. Writes go to the plan only; writeplanned and putback carry them to the file.
// One buffer of the file's size: the writes change it in place, and the bytes they replace are
// kept aside (only those), so that the bytes as read can still be told piece by piece.
class PlannedFile : public io::PositionalWriter {
  public:
    PlannedFile(std::string path, io::FileBytes bytes, PlanKeeps keeps = PlanKeeps::beforeAndAfter);

    const std::string& path() const override { return path_; }
    // Bounds as io::InPlaceFile's: inside the file as read.
    Status write(std::int64_t position, std::string_view bytes) override;

    std::string_view after() const { return after_; }
    // The bytes as read, in order: pieces of after() where no write reached, and the bytes the
    // writes replaced. Empty when the plan keeps afterOnly. Valid until the next write.
    std::vector<std::string_view> before() const;
    // The bytes as read at offsets [from, to) (to <= after().size()).
    std::string beforeof(std::size_t from, std::size_t to) const;
    // The runs [from, to) of 0-based offsets in which after differs from before, in order,
    // apart from each other; none when the plan keeps afterOnly.
    std::vector<std::pair<std::size_t, std::size_t>> changedruns() const;

  private:
    std::string path_;
    PlanKeeps keeps_;
    io::FileBytes after_;
    // The bytes as read of every range a write reached, by offset: apart from each other and
    // in order (a write over a range already kept keeps only what it reaches anew).
    std::map<std::size_t, std::string> replaced_;
};

// Writes plan's changed runs (as after holds them) into file, one write a run (runs a few bytes
// apart joined into one).
Status writeplanned(io::InPlaceFile& file, const PlannedFile& plan);
// Writes the bytes before the run back into plan's changed runs of file, as far as they lie
// inside the file as it is now (one that another program cut short is not padded out again).
Status putback(io::InPlaceFile& file, const PlannedFile& plan);

}  // namespace dp
