// SPDX-License-Identifier: GPL-3.0-or-later
// A commissioner's (or owner's) league in a scratch folder, opened into a ProgramState the way
// the programs open it, with folders for update files, output and backups, and a reporter that
// records what the procedures tell the user.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/reporters.h"
#include "support/scratch.h"
#include "updates/programstate.h"
#include "updates/updatefile.h"

namespace dp::test {

// Opens the league at path into state the way the programs do (openleague), with the backups
// in backupFolder. Fails with the boxes it showed when the league is not loaded.
::testing::AssertionResult openedleague(const std::string& path, ProgramState& state,
                                        const std::string& backupFolder);

// The bytes of a league's two game files (or of their backups).
struct GameFiles {
    std::string league;
    std::string player;
    bool operator==(const GameFiles&) const = default;
};

class LeagueFixture : public ::testing::Test {
  protected:
    LeagueFixture();

    // Writes league as scratch/league/NAME.lge and .pyr and opens it into state; the input
    // folder is scratch/in/, the output folder scratch/out/, the backups go to scratch/backup/.
    void load(const TestLeague& league, const std::string& name = "spring");
    // Opens the league files of the last load again, as they are on disk now, into a new state
    // with the same folders.
    void reopen();

    const std::string& leaguepath() const { return state->league.leagueFilePath; }
    const std::string& playerpath() const { return state->league.playerFilePath; }
    std::string leaguebytes() const { return readfile(leaguepath()); }
    std::string playerbytes() const { return readfile(playerpath()); }
    // Both game files as they are now, and both backups of the last run.
    GameFiles gamefiles() const { return {leaguebytes(), playerbytes()}; }
    GameFiles backuppair() const {
        return {readfile(state->leagueBackupPath), readfile(state->playerBackupPath)};
    }

    // Takes the game files as they are now as what the program last read, as though the league
    // had been opened again with the model kept: for tests that change the files by hand to
    // reach a case (a program refuses to write into files changed behind its back).
    void takefilesasread();

    // Team t's roster as the model holds it (jerseys from the league file), ready to change.
    UpdateContents contentsof(int t) const;
    // Writes contents as team t's update file under fileName (default: updatefilename) in the
    // input folder, scrambled with the loaded league's key for t (or key).
    std::string writeupdate(int t, const UpdateContents& contents, std::string fileName = {});
    std::string writeupdate(int t, const UpdateContents& contents, std::uint8_t key);

    // Team t's update file as its owner changed it (changeasowner), written into the input
    // folder; returns its contents.
    UpdateContents writechangedupdate(int t);
    // The standard league (standardleague(3): four teams of 40 players) loaded, and team t's
    // changed update file (writechangedupdate) in the input folder.
    void loadchangedupdate(int t = 1);

    ScratchFolder scratch;
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    RecordingReporter reporter;
    std::string leaguefolder;
    std::string backupfolder;
    std::string leaguename;  // of the last load
};

// The change an owner makes to his team's roster in the tests' update files, one of each kind a
// run writes: the players of slots 1 and 2 swapped (the league file's roster block), the player
// of slot 3 moved to position 7 and the player of slot 4 renamed (the player file).
void changeasowner(UpdateContents& contents);

// The 1-based positions at which two equally long byte strings differ.
std::vector<std::int64_t> changedpositions(const std::string& before, const std::string& after);

}  // namespace dp::test
