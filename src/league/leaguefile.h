// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a league: the league file (header, team chunks, roster chunks) and, for every roster
// slot, the player in the player file beside it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/filelock.h"
#include "league/format.h"
#include "league/leaguemodel.h"
#include "league/playercodes.h"

namespace dp {

enum class OpenOutcome {
    cancelled,    // the path was empty
    alreadyOpen,  // the path is exactly the open league's leagueFilePath
    rejected,     // not a league file DepthPost can read; message says why
    failed,       // a file could not be opened or read; message names it and the reason
    loaded,       // the model holds the new league
};

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::cancelled;
    std::string message;               // for rejected and failed
    std::vector<std::string> skipped;  // for loaded: parts of the files that were not used
    io::FileBytes leagueBytes;         // for loaded by readleaguefile: the league file as read
    io::FileBytes playerBytes;         // the same: what it read of the player file
};

// What an open reads. wholeFiles: both files whole, and the model keeps their prints, for a
// league that stays open and may be written later (the window program, an update run).
// wholeFilesUnprinted: both files whole, no prints, for a caller that checks the bytes it is
// handed back and writes nothing (a dry run of an update). rostersOnly: the league file whole,
// and of the player file only its start up to the last record a roster names (with the code
// table's probes); no prints. For a command that reads the league once and is done with it:
// its cost does not grow with the records past the last roster player. A model without prints
// must never be written: unknown prints let every check that the files are as read pass.
enum class OpenReads { wholeFiles, wholeFilesUnprinted, rostersOnly };

// What readleaguefile does with the path of the league that is open: keep it (alreadyOpen, nothing
// read) or read it again.
enum class WhenOpen { keep, readAgain };

// Opens the league whose league file the user chose: the chosen file itself, or, when there is
// nothing of that name, the name with its last four characters replaced by ".lge". Holds shared
// locks on both files while it reads them (a run of another DepthPost that writes them makes it
// wait a little, then fail). On loaded, model and codes hold the new league (tables cleared first)
// with the prints of both files (wholeFiles); on every other outcome both are exactly as they
// were. A league file with more than 30 team chunks gives a team list of the first 30; the rest
// are named among the skipped parts.
OpenResult readleaguefile(const std::string& chosenPath, LeagueModel& model, PlayerCodeTable& codes,
                          WhenOpen whenOpen = WhenOpen::keep,
                          OpenReads reads = OpenReads::wholeFiles);

// The league file readleaguefile reads for chosenPath: chosenPath when something of that name
// is there, else the name with its last four characters replaced by ".lge".
std::string leaguefileofchoice(const std::string& chosenPath);

// The files and the name readleaguefile gives the league of chosenPath, found without reading
// them: for commands that need only the league's names (undo works from its backups alone).
struct LeagueFileNames {
    std::string leagueFile;
    std::string playerFile;
    std::string leagueName;
};
LeagueFileNames leaguefilenames(const std::string& chosenPath);

// Locks the game file at path (see io/filelock.h): readleaguefile takes shared locks while it
// reads, the update run and undo exclusive ones. When another DepthPost run holds the file past
// the wait, the message names the file and says that another update of the league is running.
Status lockgamefile(io::FileLocks& locks, const std::string& path, io::LockKind kind);
// lockgamefile on the league file, then on the player file of league.
Status lockgamefiles(io::FileLocks& locks, const LeagueModel& league, io::LockKind kind);

// The decoding part of readleaguefile, over bytes already in memory: on loaded, model (cleared
// first) and codes hold the league of the two files' bytes; on every other outcome both are
// exactly as they were. leagueFilePath and playerFilePath name the files in messages and are
// stored in the model.
OpenResult decodeleague(const std::string& leagueFilePath, std::string_view leagueBytes,
                        const std::string& playerFilePath, std::string_view playerBytes,
                        LeagueModel& model, PlayerCodeTable& codes);

// The text rule for titles and team names: bytes 32..122 stand for themselves, a zero byte ends
// the text, every other byte becomes a blank. Reads at most field.size() bytes.
std::string decodetext(std::string_view field);

// The profile of the format version whose magic is magic (league/format.h), or false.
bool profileofmagic(std::string_view magic, LeagueProfile& profile);

}  // namespace dp
