// SPDX-License-Identifier: GPL-3.0-or-later
// Applying update files: which files are taken, what each check reports, exactly which bytes
// of the league and player files change, and the dry run.
#include "updates/applyupdates.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>

#include "league/leaguefile.h"
#include "support/leaguefixture.h"
#include "updates/backup.h"

namespace dp {
namespace {

using test::changedpositions;
using test::fileexists;
using test::readfile;
using test::writefile;
using Lines = std::vector<std::string>;

// Runs applyupdatefiles on update files in an input folder and checks the reported lines and
// boxes, the per-file reports, the undo state and the bytes left on disk. SetUp loads a small
// league and snapshots both game files. A test then takes a team's contents from the model, alters
// a few slots, writes them as an update file and calls apply, comparing the files with the
// snapshots afterwards. Tests that rewrite a game file directly call takefilesasread, or reopen
// when the model itself must change. The last tests hook into the run to play the game saving at
// the same moment.
class ApplyTest : public test::LeagueFixture {
  protected:
    // A 10-team league (size code 1) whose team list holds 4 teams of 40 players.
    void SetUp() override {
        // Four teams of 40 filled slots give the ids 100 to 259, since team t's slot s holds 100 +
        // (t - 1) * 40 + s - 1. The ids expected in the tests below come from this formula.
        league = test::standardleague(3, 4, 40);
        league.sizeCode = 1;
        load(league);
        // Taken after load, so the snapshots hold the files as the model read them. Tests that
        // build another league or player file cannot use them and take their own copy.
        leagueBefore = leaguebytes();
        playerBefore = playerbytes();
    }

    // Clears the reporter first, so that the lines and boxes checked after a call belong to that
    // run alone, even in tests that apply several times.
    ApplyResult apply(ApplyMode mode = ApplyMode::write) {
        reporter.clear();
        return applyupdatefiles(*state, reporter, mode);
    }

    // The team's roster block as it is on disk now. rosterPos counts from 1, hence the - 1. The
    // team must have a roster: with a rosterPos of 0 the offset wraps to a huge value and substr
    // throws.
    std::string block(int t) const {
        return leaguebytes().substr(static_cast<std::size_t>(state->league.team(t).rosterPos - 1),
                                    189);
    }

    // The description stays available after loading, so a test can build a variant from it, with a
    // team removed or another substitution.
    test::TestLeague league;
    std::string leagueBefore;
    std::string playerBefore;
};

// lines without the reasons that follow a refused file (two blanks, then words that are the
// refusal's own); the per-slot change lines ("  slot ...") stay.
std::vector<std::string> withoutreasons(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        // rfind with start 0 matches only at the front of the line, so this is a prefix test. A
        // line with two leading blanks goes unless it begins with "  slot ".
        if (line.rfind("  ", 0) == 0 && line.rfind("  slot ", 0) != 0) continue;
        kept.push_back(line);
    }
    return kept;
}

// A wrong length is reported in two lines and a box, but only for a file whose name gives a team
// of this league; other names leave no trace. The accepted cases show that letter case is ignored
// and that "D3A" counts as team 3.
TEST_F(ApplyTest, TakesFilesOfTeamsOfTheLeagueWithTheRightLength) {
    struct Case {
        std::string name;
        std::size_t length;
        Lines lines;
        Lines boxes;
    };
    const std::string sorry = " does not appear to be a valid DepthPost file.";
    const Case cases[] = {
        {"spring.D03",
         1889,
         {"Team 3 depthpost file does not appear to be valid!", "Team 3 was not updated!"},
         {"Sorry: spring.D03" + sorry}},
        {"spring.D03",
         1891,
         {"Team 3 depthpost file does not appear to be valid!", "Team 3 was not updated!"},
         {"Sorry: spring.D03" + sorry}},
        {"spring.D03",
         0,
         {"Team 3 depthpost file does not appear to be valid!", "Team 3 was not updated!"},
         {"Sorry: spring.D03" + sorry}},
        {"spring.D15", 1889, {}, {}},  // beyond teamCount 10: silent
        {"spring.D11", 1890, {}, {}},
        {"spring.DXY", 1889, {}, {}},
        {"spring.D00", 1890, {}, {}},
        {"spring.D31", 1890, {}, {}},
        {"autumn.D03", 1890, {}, {}},  // another league's file is not listed
        {"spring.D03", 1890, {"Team 3 succesfully updated!"}, {}},
        {"SPRING.d03", 1890, {"Team 3 succesfully updated!"}, {}},
        {"spring.D3A", 1890, {"Team 3 succesfully updated!"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " of " + std::to_string(c.length) + " bytes");
        // Empties the folder, because a file left by the case before would be listed and reported
        // too.
        std::filesystem::remove_all(state->inputFolder);
        std::filesystem::create_directories(state->inputFolder);
        // The contents are team 3's own, unchanged, so even an accepted file leaves both game
        // files byte for byte the same. That lets one set of checks serve accepted, refused and
        // ignored files.
        std::string bytes = encodeupdatefile(contentsof(3), 3, state->league.team(3).keyByte);
        // Cuts the encoded file or pads it with zero bytes, so that 1889 and 1891 miss the
        // accepted 1890 by one byte on either side.
        bytes.resize(c.length, '\0');
        writefile(state->inputFolder + c.name, bytes);
        ApplyResult result = apply();
        // A file of the wrong length does not fail the run: the status stays good and undo is
        // enabled. Compare the unreadable file further down, which does make the status fail.
        EXPECT_TRUE(result.status) << result.status.message();
        EXPECT_EQ(result.undo, UndoChange::enable);
        EXPECT_EQ(reporter.lines, c.lines);
        EXPECT_EQ(reporter.boxes, c.boxes);
        // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
        EXPECT_TRUE(leaguebytes() == leagueBefore);
        EXPECT_TRUE(playerbytes() == playerBefore);
    }
}

// The backups do not depend on there being anything to apply. With an empty input folder the run
// is silent, yet both copies exist and equal the files as loaded.
TEST_F(ApplyTest, NoFileStillMakesBothBackupsAndEnablesUndo) {
    ApplyResult result = apply();
    EXPECT_TRUE(result.status);
    EXPECT_EQ(result.undo, UndoChange::enable);
    EXPECT_TRUE(reporter.lines.empty());
    EXPECT_TRUE(reporter.boxes.empty());
    EXPECT_TRUE(readfile(state->leagueBackupPath) == leagueBefore);
    EXPECT_TRUE(readfile(state->playerBackupPath) == playerBefore);
}

// A refused file's reasons are the refusal's (their words are checked in its tests); here the
// run's own lines, how many reasons follow them, and the ids or key byte behind them.
TEST_F(ApplyTest, VerificationComparesTheSortedIds) {
    enum class Change { reorder, replaceOne, fillEmptySlot, otherKey };
    struct Case {
        const char* what;
        Change change;
        bool verify;
        bool refused;
        std::size_t reasons;  // the lines after " was not updated!"
        std::vector<std::uint16_t> unexpected;
        std::vector<std::uint16_t> missing;
        // Set only for a file that turns out to be encoded under another key. Here it is 86, team
        // 2's key byte plus one, so the league's own key for team 2 is 85.
        std::optional<std::uint8_t> madeWithKey;
    };
    const Lines differ = {"Team 2 players on depthpost roster differ from league file!",
                          "Team 2 was not updated!"};
    const Lines applied = {"Team 2 succesfully updated!"};
    // The ids follow from the numbering: team 1's slot 5 holds 100 + 4 = 104 and team 2's slot 5
    // holds 100 + 40 + 4 = 144. Replacing one gives an unexpected and a missing id, hence two
    // reasons; filling an empty slot misses nobody, hence one.
    const Case cases[] = {
        {"same players in another order", Change::reorder, true, false, 0, {}, {}, {}},
        {"one player replaced by another team's",
         Change::replaceOne,
         true,
         true,
         2,
         {104},
         {144},
         {}},
        {"an empty slot filled", Change::fillEmptySlot, true, true, 1, {4000}, {}, {}},
        {"taken from a league with another key", Change::otherKey, true, true, 2, {}, {}, 86},
        {"replaced, verification off", Change::replaceOne, false, false, 0, {}, {}, {}},
        {"other key, verification off", Change::otherKey, false, false, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case wrote. The model is not reloaded, so takefilesasread has
        // to follow the direct rewrite before the next run.
        writefile(leaguepath(), leagueBefore);
        writefile(playerpath(), playerBefore);
        takefilesasread();
        state->verifyRosters = c.verify;
        UpdateContents update = contentsof(2);
        std::uint8_t key = state->league.team(2).keyByte;
        switch (c.change) {
            case Change::reorder:  // the players move with their entries
                // Slots count from 1 and index 0 is left alone; begin() + 41 is one past slot 40.
                // All four arrays turn together, so each player keeps his own name and position.
                // Reversing the ids alone would give players each other's names and could change
                // the player file, which must stay as it was.
                std::reverse(update.ids.begin() + 1, update.ids.begin() + 41);
                std::reverse(update.positions.begin() + 1, update.positions.begin() + 41);
                std::reverse(update.firstNames.begin() + 1, update.firstNames.begin() + 41);
                std::reverse(update.lastNames.begin() + 1, update.lastNames.begin() + 41);
                break;
            case Change::replaceOne:
                // Player 104 of team 1 takes the place of 144. The changed name below belongs to
                // him, which makes the player file check at the end of the loop meaningful when
                // verification is off.
                update.ids[5] = state->league.slot(1, 5).playerId;
                update.firstNames[5] = std::string("Changed\0\0\0\0\0\0", 13);
                break;
            case Change::fillEmptySlot:
                // Slot 50 lies beyond the 40 filled ones, so this adds an id without displacing
                // one.
                update.ids[50] = 4000;
                break;
            case Change::otherKey:
                key = static_cast<std::uint8_t>(key + 1);
                break;
        }
        const std::string path = writeupdate(2, update, key);
        ApplyResult result = apply();
        EXPECT_TRUE(result.status);
        ASSERT_EQ(result.files.size(), 1u);
        const FileReport& report = result.files[0];
        if (c.refused) {
            EXPECT_EQ(report.outcome, FileOutcome::refused);
            // Two fixed lines plus the case's reasons. Replacing one player gives 2 + 2 = 4 lines.
            ASSERT_EQ(reporter.lines.size(), differ.size() + c.reasons);
            EXPECT_EQ(Lines(reporter.lines.begin(), reporter.lines.begin() + 2), differ);
            // Only one file was applied, so its report must hold exactly what the reporter
            // received, in the same order.
            EXPECT_EQ(report.reasons, reporter.lines);
            EXPECT_EQ(report.madeWithKey, c.madeWithKey);
            if (!c.madeWithKey) {  // read under another key, the ids tell nothing
                EXPECT_EQ(report.unexpected, c.unexpected);
                EXPECT_EQ(report.missing, c.missing);
            }
            EXPECT_TRUE(leaguebytes() == leagueBefore);
        } else {
            EXPECT_EQ(report.outcome, FileOutcome::applied);
            EXPECT_EQ(reporter.lines, applied);
            // The block is copied in its encoded form, not decoded and encoded again. This holds
            // for the other key with verification off as well: the bytes made under that key land
            // in the league file unaltered.
            EXPECT_TRUE(block(2) == readfile(path).substr(0, 189)) << "the 189 bytes as they stand";
        }
        // A player the team does not hold (team 1's, under verification off) is not written.
        EXPECT_TRUE(playerbytes() == playerBefore);
    }
}

TEST_F(ApplyTest, WritesTheBlockAtRosterPosAndNothingElseOfTheLeagueFile) {
    UpdateContents update = contentsof(4);
    // Players 220 and 259 are both team 4's, so the sorted ids stay equal and verification has
    // nothing to object to, while the first and the last filled slot change.
    std::swap(update.ids[1], update.ids[40]);
    update.jerseys[7] = 99;
    writeupdate(4, update);
    apply();
    const std::vector<std::int64_t> changed = changedpositions(leagueBefore, leaguebytes());
    ASSERT_FALSE(changed.empty());
    const std::int64_t first = state->league.team(4).rosterPos;
    // Positions count from 1 like rosterPos. The block is 189 bytes long, so its last byte is at
    // first + 188.
    EXPECT_GE(changed.front(), first);
    EXPECT_LE(changed.back(), first + 188);
    // The block alone is enough to decode ids and jerseys, without the rest of an update file.
    const UpdateContents now = decodeupdatefile(block(4), 4, state->league.team(4).keyByte);
    EXPECT_EQ(now.ids, update.ids);
    EXPECT_EQ(now.jerseys, update.jerseys);
}

TEST_F(ApplyTest, NamesAndPositionsOfChangedPlayersOnly) {
    // Slot 3 of team 1 holds player 102.
    const RosterSlot& player = state->league.slot(1, 3);
    // Guards the cases below, which all rest on slot 3 holding this player: 100 + 3 - 1 = 102.
    ASSERT_EQ(player.playerId, 102);
    const std::int64_t namePos = player.namePos;
    const std::int64_t positionPos = player.positionPos;
    // Turns a plain byte into the form the player file holds. The byte must have a stored form, as
    // the optional is dereferenced unchecked.
    const auto stored = [&](char plain) {
        return static_cast<char>(*state->codes.encodeplayerbyte(static_cast<std::uint8_t>(plain)));
    };
    struct Case {
        const char* what;
        bool names;
        bool positions;
        std::function<void(UpdateContents&)> change;
        std::vector<std::int64_t> changed;  // player file positions that change
    };
    // The explicit length 13 keeps the padding: 7 letters and 6 zeros. Without it the string would
    // end at the first zero.
    const std::string newLast("Renamed\0\0\0\0\0\0", 13);
    const std::string& oldLast = player.lastName;
    std::vector<std::int64_t> lastNameBytes;
    // The last name follows the 13 bytes of the first name, so its byte i is at namePos + 13 + i.
    // Only bytes that differ are expected, since changedpositions sees no change where the same
    // byte is written again. The shuffled substitution gives different plain bytes different
    // stored bytes, so comparing plain text is enough.
    for (int i = 0; i < 13; ++i) {
        if (newLast[static_cast<std::size_t>(i)] != oldLast[static_cast<std::size_t>(i)])
            lastNameBytes.push_back(namePos + 13 + i);
    }
    // Keep a case that raises this player's position at the end: the check after the loop reads
    // the byte that the last case left on disk.
    const Case cases[] = {
        {"position changed",
         true,
         true,
         [](UpdateContents& u) { u.positions[3] = static_cast<std::uint8_t>(u.positions[3] + 1); },
         {positionPos}},
        {"position changed, not allowed",
         true,
         false,
         [](UpdateContents& u) { u.positions[3] = static_cast<std::uint8_t>(u.positions[3] + 1); },
         {}},
        {"last name changed", true, true, [&](UpdateContents& u) { u.lastNames[3] = newLast; },
         lastNameBytes},
        {"last name changed, not allowed",
         false,
         true,
         [&](UpdateContents& u) { u.lastNames[3] = newLast; },
         {}},
        {"nothing changed", true, true, [](UpdateContents&) {}, {}},
        {"an entry with id 0 carries a name",
         true,
         true,
         [](UpdateContents& u) {
             // Slot 50 has id 0, so there is no player to whom the name and position could be
             // written, and they are ignored.
             u.lastNames[50] = "Ghost";
             u.positions[50] = 9;
         },
         {}},
        {"the player moved to another slot",
         true,
         true,
         [](UpdateContents& u) {
             // Player 102 goes to slot 10 with his whole entry and 109 comes to slot 3 with his.
             // Only then does 102's position rise. The one byte expected to change is still 102's
             // own, which shows that entries are matched to players by id, not by slot.
             std::swap(u.ids[3], u.ids[10]);
             std::swap(u.positions[3], u.positions[10]);
             std::swap(u.firstNames[3], u.firstNames[10]);
             std::swap(u.lastNames[3], u.lastNames[10]);
             u.positions[10] = static_cast<std::uint8_t>(u.positions[10] + 1);
         },
         {positionPos}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writefile(leaguepath(), leagueBefore);
        writefile(playerpath(), playerBefore);
        takefilesasread();
        state->allowNameChanges = c.names;
        state->allowPositionChanges = c.positions;
        // Each case starts from the model's contents, so no edit of an earlier case carries over.
        UpdateContents update = contentsof(1);
        c.change(update);
        writeupdate(1, update);
        ApplyResult result = apply();
        ASSERT_TRUE(result.status) << result.status.message();
        EXPECT_EQ(reporter.lines, Lines{"Team 1 succesfully updated!"});
        EXPECT_EQ(changedpositions(playerBefore, playerbytes()), c.changed);
    }
    // The written bytes are the stored forms.
    EXPECT_EQ(playerbytes()[static_cast<std::size_t>(positionPos - 1)],
              stored(static_cast<char>(player.positionCode + 1)));
}

TEST_F(ApplyTest, BothNamesAreWrittenWhenOneChanged) {
    // The first name's bytes on disk differ from the model's (changed since the league was
    // loaded); a file that changes only the last name writes all 26 bytes.
    const RosterSlot& player = state->league.slot(1, 3);
    const auto first = static_cast<std::size_t>(player.namePos - 1);
    std::string scribbled = playerBefore;
    // Overwrites only the first name on disk. The model still holds the old one, and so does the
    // update file built from it.
    for (std::size_t i = 0; i < 13; ++i) scribbled[first + i] = '\x01';
    writefile(playerpath(), scribbled);
    takefilesasread();
    UpdateContents update = contentsof(1);
    update.lastNames[3] = std::string("Renamed\0\0\0\0\0\0", 13);
    writeupdate(1, update);
    apply();
    const std::string after = playerbytes();
    // The first name equals the model's, yet the bytes on disk are back to the original, so it was
    // written along with the changed last name.
    EXPECT_EQ(after.substr(first, 13), playerBefore.substr(first, 13));
    for (std::size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(
            static_cast<std::uint8_t>(after[first + 13 + i]),
            *state->codes.encodeplayerbyte(static_cast<std::uint8_t>(update.lastNames[3][i])));
    }
}

TEST_F(ApplyTest, BytesWithoutAStoredFormAreNotWritten) {
    // Plain 5 and 6 share stored byte 6, plain 'y' and 'z' share 'z': 5 and 'y' have no stored
    // form.
    std::array<std::uint8_t, 256> substitution{};
    for (int i = 0; i < 256; ++i)
        substitution[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // After these two entries no value in the table is 5 or 'y', while 6 and 'z' occur twice. The
    // other entries map to themselves, so the bytes on disk can be read directly in the checks.
    substitution[5] = 6;
    substitution['y'] = 'z';
    PlayerFileBuilder players(63);
    players.substitution(substitution);
    for (const test::TestPlayer& p : league.players) {
        // A position of 5 could not be stored under this table, so such players get 4.
        players.player(
            {p.id, static_cast<std::uint8_t>(p.position == 5 ? 4 : p.position), p.first, p.last});
    }
    writefile(playerpath(), players.bytes());
    // The codes come from the player file, so it must be loaded anew. The slot reference below is
    // taken only after this, and playerBefore no longer describes the file, hence the local copy.
    reopen();
    ASSERT_FALSE(state->codes.encodeplayerbyte(5).has_value());
    ASSERT_FALSE(state->codes.encodeplayerbyte('y').has_value());
    const std::string before = playerbytes();

    const RosterSlot& player = state->league.slot(1, 3);
    UpdateContents update = contentsof(1);
    update.positions[3] = 5;                                            // no stored form: nothing
    // Each byte is judged by itself. "First1_3" with "Xyx" written over it starts with "Xix" on
    // disk: 'X' and 'x' are written and the 'i' stays where 'y' has no stored form.
    update.firstNames[3] = std::string("Xyx\0\0\0\0\0\0\0\0\0\0", 13);  // 'y' keeps its byte
    writeupdate(1, update);
    apply();
    const std::string after = playerbytes();
    const auto first = static_cast<std::size_t>(player.namePos - 1);
    EXPECT_EQ(after[first], 'X');
    EXPECT_EQ(after[first + 1], before[first + 1]) << "the byte without a stored form";
    EXPECT_EQ(after[first + 2], 'x');
    EXPECT_EQ(after[static_cast<std::size_t>(player.positionPos - 1)],
              before[static_cast<std::size_t>(player.positionPos - 1)]);
}

TEST_F(ApplyTest, RosterThatCannotBeWrittenIsReportedAndSkipped) {
    // Team 4 keeps its team chunk but the league file holds no roster chunk for it; team 3's
    // block lies past the end of the league file as it is on disk now.
    test::TestLeague three = league;
    three.teams.pop_back();
    LeagueFileBuilder builder = three.leaguebuilder();
    builder.teamchunk(4, "Team 4");
    writefile(leaguefolder + "spring.lge", builder.bytes());
    reopen();
    state->verifyRosters = false;
    ASSERT_EQ(state->league.team(4).rosterPos, 0);
    writeupdate(1, contentsof(1));
    writeupdate(3, contentsof(3));
    writeupdate(4, UpdateContents{});
    const std::int64_t cut = state->league.team(3).rosterPos + 100;
    const std::string shortened = leaguebytes().substr(0, static_cast<std::size_t>(cut));
    writefile(leaguepath(), shortened);
    takefilesasread();
    const std::string before = playerbytes();

    ApplyResult result = apply();
    EXPECT_TRUE(result.status);
    EXPECT_EQ(reporter.lines,
              (Lines{"Team 1 succesfully updated!", "Team 3 roster lies outside the league file!",
                     "Team 3 was not updated!", "Team 4 has no roster in the league file!",
                     "Team 4 was not updated!"}));
    EXPECT_TRUE(leaguebytes() == shortened);
    EXPECT_TRUE(playerbytes() == before);
}

TEST_F(ApplyTest, UnreadableFileIsReportedAndTheRunGoesOn) {
    // 2 << 20 is 2,097,152 bytes. The file is reported as unreadable instead of as having the
    // wrong length, and this sets the status to failed.
    writefile(state->inputFolder + "spring.D02", std::string(2 << 20, '\0'));  // too large to read
    UpdateContents update = contentsof(3);
    std::swap(update.ids[1], update.ids[2]);
    writeupdate(3, update);
    ApplyResult result = apply();
    EXPECT_FALSE(result.status);
    // The run finished and team 3 was written, so undo is enabled despite the failed status.
    EXPECT_EQ(result.undo, UndoChange::enable);
    EXPECT_EQ(reporter.lines, (Lines{"Team 2 depthpost file could not be read!",
                                     "Team 2 was not updated!", "Team 3 succesfully updated!"}));
    ASSERT_EQ(reporter.boxes.size(), 1u);
    // Only the beginning is fixed; the words after the path are the cause of the read failure.
    EXPECT_EQ(reporter.boxes[0].rfind("DepthPost: " + state->inputFolder + "spring.D02: ", 0), 0u)
        << reporter.boxes[0];
    EXPECT_TRUE(leaguebytes() != leagueBefore);
}

TEST_F(ApplyTest, FailedBackupStopsTheRunBeforeAnyGameFileIsOpened) {
    // A plain file stands where the backup paths expect a folder, so neither backup can be
    // created.
    writefile(scratch.file("notafolder"), "x");
    state->leagueBackupPath = scratch.file("notafolder/spring.tbf1");
    state->playerBackupPath = scratch.file("notafolder/spring.tbf2");
    UpdateContents update = contentsof(3);
    // Makes the update a real change; otherwise the unchanged league file at the end would prove
    // nothing.
    std::swap(update.ids[1], update.ids[2]);
    writeupdate(3, update);
    ApplyResult result = apply();
    EXPECT_FALSE(result.status);
    // Nothing was backed up by this run, so the undo state stays what it was.
    EXPECT_EQ(result.undo, UndoChange::keep);
    EXPECT_TRUE(reporter.lines.empty());
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_NE(reporter.boxes[0].find("notafolder"), std::string::npos);
    EXPECT_NE(reporter.boxes[0].find("no game file was changed"), std::string::npos);
    EXPECT_TRUE(leaguebytes() == leagueBefore);
}

TEST_F(ApplyTest, TwoRunsInARowBackUpTheStateAfterTheFirst) {
    UpdateContents update = contentsof(2);
    std::swap(update.ids[1], update.ids[2]);
    update.lastNames[4] = "Again";
    writeupdate(2, update);
    apply();
    const std::string leagueAfterFirst = leaguebytes();
    const std::string playerAfterFirst = playerbytes();
    // If the first run had not changed the player file, restoring it below would be no change and
    // the rest of the test would pass without showing anything.
    ASSERT_NE(playerAfterFirst, playerBefore);
    // Someone puts the old name back by hand: the second run compares with the model as
    // loaded and so writes the name again.
    writefile(playerpath(), playerBefore);
    takefilesasread();
    apply();
    EXPECT_EQ(reporter.lines, Lines{"Team 2 succesfully updated!"});
    // Both backups hold the files as found at the start of the second run: the league with the
    // first run's roster, the player file with the names put back by hand.
    EXPECT_TRUE(readfile(state->leagueBackupPath) == leagueAfterFirst);
    EXPECT_TRUE(readfile(state->playerBackupPath) == playerBefore);
    EXPECT_TRUE(leaguebytes() == leagueAfterFirst);
    EXPECT_TRUE(playerbytes() == playerAfterFirst);
}

TEST_F(ApplyTest, DryRunTellsWhatWouldChangeAndWritesNothing) {
    UpdateContents update = contentsof(1);
    std::swap(update.ids[1], update.ids[2]);
    std::swap(update.positions[1], update.positions[2]);
    std::swap(update.firstNames[1], update.firstNames[2]);
    std::swap(update.lastNames[1], update.lastNames[2]);
    update.jerseys[3] = 77;
    update.positions[4] = 14;  // player 103, slot 4: HB -> P
    update.lastNames[5] = std::string("Newname\0\0\0\0\0\0", 13);
    writeupdate(1, update);
    UpdateContents differs = contentsof(2);
    differs.ids[1] = 9999;
    writeupdate(2, differs);
    std::string wrong(100, '\0');
    writefile(state->inputFolder + "spring.D03", wrong);

    ApplyResult result = apply(ApplyMode::dryRun);
    EXPECT_TRUE(result.status);
    EXPECT_EQ(result.undo, UndoChange::keep);
    EXPECT_EQ(result.applied, 1);
    // The run's own lines; the refusal's two reasons (their words are the refusal tests')
    // come after team 2's, and the report holds their ids.
    EXPECT_EQ(
        withoutreasons(reporter.lines),
        (Lines{"Team 1 succesfully updated!", "  slot 1: player 100 -> 101",
               "  slot 2: player 101 -> 100", "  slot 3: jersey 3 -> 77",
               "  slot 4: player 103 position WR -> P",
               "  slot 5: player 104 name Last1_5, First1_5 -> Newname, First1_5",
               "Team 2 players on depthpost roster differ from league file!",
               "Team 2 was not updated!", "Team 3 depthpost file does not appear to be valid!",
               "Team 3 was not updated!"}));
    ASSERT_EQ(reporter.lines.size(), 12u);
    // Each file's report: its outcome, its lines but for the changes, and the changes.
    ASSERT_EQ(result.files.size(), 3u);
    const FileReport& first = result.files[0];
    EXPECT_EQ(first.file, "spring.D01");
    EXPECT_EQ(first.team, 1);
    EXPECT_EQ(first.teamName, std::optional<std::string>("Team 1"));
    EXPECT_EQ(first.outcome, FileOutcome::applied);
    EXPECT_EQ(first.reasons, Lines{"Team 1 succesfully updated!"});
    Lines changes;
    for (const SlotChange& change : first.changes) changes.push_back(changeline(change));
    EXPECT_EQ(changes, Lines(reporter.lines.begin() + 1, reporter.lines.begin() + 6));
    EXPECT_EQ(first.changes[3].kind, ChangeKind::position);
    EXPECT_EQ(first.changes[3].player, 103);
    const FileReport& second = result.files[1];
    EXPECT_EQ(second.outcome, FileOutcome::refused);
    EXPECT_EQ(second.reasons, Lines(reporter.lines.begin() + 6, reporter.lines.begin() + 10));
    EXPECT_EQ(second.unexpected, std::vector<std::uint16_t>{9999});
    EXPECT_EQ(second.missing, std::vector<std::uint16_t>{140});
    EXPECT_TRUE(second.changes.empty());
    EXPECT_EQ(result.files[2].outcome, FileOutcome::refused);
    EXPECT_EQ(result.files[2].reasons, Lines(reporter.lines.begin() + 10, reporter.lines.end()));
    EXPECT_EQ(reporter.boxes,
              Lines{"Sorry: spring.D03 does not appear to be a valid DepthPost file."});
    EXPECT_TRUE(leaguebytes() == leagueBefore);
    EXPECT_TRUE(playerbytes() == playerBefore);
    EXPECT_FALSE(std::filesystem::exists(backupfolder)) << "no backup, no data folder";

    // The dry run over the game files' bytes as the caller read them tells the same.
    const Lines dryLines = reporter.lines;
    reporter.clear();
    GameFileBytes filesNow;
    filesNow.league.assign(leagueBefore);
    filesNow.player.assign(playerBefore);
    const ApplyResult handed = dryrunupdatefiles(*state, reporter, std::move(filesNow));
    EXPECT_EQ(reporter.lines, dryLines);
    EXPECT_EQ(reporter.boxes,
              Lines{"Sorry: spring.D03 does not appear to be a valid DepthPost file."});
    EXPECT_EQ(handed.applied, 1);
    ASSERT_EQ(handed.files.size(), 3u);
    EXPECT_EQ(handed.files[1].unexpected, second.unexpected);
    EXPECT_EQ(handed.files[0].changes.size(), first.changes.size());
    EXPECT_TRUE(leaguebytes() == leagueBefore);
    EXPECT_TRUE(playerbytes() == playerBefore);

    // The same files applied for real give the same lines without the per-slot changes, which
    // are recorded all the same.
    const ApplyResult dry = result;
    ApplyResult real = apply();
    EXPECT_EQ(
        withoutreasons(reporter.lines),
        (Lines{"Team 1 succesfully updated!",
               "Team 2 players on depthpost roster differ from league file!",
               "Team 2 was not updated!", "Team 3 depthpost file does not appear to be valid!",
               "Team 3 was not updated!"}));
    EXPECT_EQ(Lines(reporter.lines.begin() + 3, reporter.lines.begin() + 5),
              Lines(dry.files[1].reasons.begin() + 2, dry.files[1].reasons.end()))
        << "the same reasons as the dry run's";
    EXPECT_EQ(real.applied, 1);
    ASSERT_EQ(real.files.size(), 3u);
    Lines realChanges;
    for (const SlotChange& change : real.files[0].changes) {
        realChanges.push_back(changeline(change));
    }
    EXPECT_EQ(realChanges, changes);
    EXPECT_EQ(real.files[0].reasons, dry.files[0].reasons);
    EXPECT_TRUE(leaguebytes() != leagueBefore);
}

TEST_F(ApplyTest, DryRunTellsASecondFileForATeamWhatItChangesAfterTheFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps one file for names that differ only in letter case";
#endif
    // Both names list (letter case ignored); the second, in name order, is applied last.
    UpdateContents first = contentsof(2);
    first.jerseys[1] = 50;
    writeupdate(2, first, "SPRING.D02");
    // Starts from the first file, so it carries jersey 50 too. The dry run reports only slot 2 for
    // it, because it compares with the block as the first file would leave it; against the league
    // file on disk, slot 1 would appear again.
    UpdateContents second = first;
    second.jerseys[2] = 60;
    writeupdate(2, second, "spring.D02");
    ApplyResult result = apply(ApplyMode::dryRun);
    EXPECT_EQ(reporter.lines, (Lines{"Team 2 succesfully updated!", "  slot 1: jersey 1 -> 50",
                                     "Team 2 succesfully updated!", "  slot 2: jersey 2 -> 60"}));
    // Counts files, not teams: both are for team 2.
    EXPECT_EQ(result.applied, 2);
    EXPECT_TRUE(leaguebytes() == leagueBefore);
}

// The game takes no locks: it may save the league between the run's check of the files and its
// first write, by writing a new file and renaming it over the old one, or in place. The run
// finds out, writes nothing, leaves the game's save as the game wrote it, says so, and claims
// no update; the backups of an earlier run stay as they were.
TEST_F(ApplyTest, TheGameSavingMidRunIsFoundAndNothingIsWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no program replace a file that the run holds open: the game's "
                    "save waits for the run instead";
#endif
    struct Case {
        const char* name;
        bool byRename;
    };
    UpdateContents update = contentsof(2);
    std::swap(update.ids[1], update.ids[3]);
    writeupdate(2, update);
    for (const Case& c :
         {Case{"a new file renamed over the old", true}, Case{"written in place", false}}) {
        SCOPED_TRACE(c.name);
        test::writefile(leaguepath(), leagueBefore);
        test::writefile(playerpath(), playerBefore);
        takefilesasread();
        // Removes any backups from the previous case, so that the checks for missing backups speak
        // of this run.
        std::filesystem::remove_all(backupfolder);
        std::string saved = leagueBefore;
        // XOR with a value other than zero always changes the byte, and the length stays the same,
        // so the save cannot be noticed by file size.
        saved[60] = static_cast<char>(saved[60] ^ 0x21);  // the game's next week
        setpausebeforewrites([&] {
            if (c.byRename) {
                // The path then names a different file, while the one the run may already hold
                // open keeps its old contents.
                test::writefile(leaguepath() + ".game", saved);
                std::filesystem::rename(leaguepath() + ".game", leaguepath());
            } else {
                // "r+b" changes the existing file without truncating it, so the path still names
                // the same file and only the byte at offset 60 differs.
                std::FILE* file = std::fopen(leaguepath().c_str(), "r+b");
                ASSERT_NE(file, nullptr);
                std::fseek(file, 60, SEEK_SET);
                std::fputc(static_cast<unsigned char>(saved[60]), file);
                std::fclose(file);
            }
        });
        const ApplyResult result = apply();
        // The hook captures saved and the case by reference, so it must be gone before they go out
        // of scope; left in place, a later run would call it.
        setpausebeforewrites({});
        EXPECT_FALSE(result.status);
        EXPECT_EQ(result.applied, 0);
        EXPECT_NE(result.status.message().find("the game saving the league?"), std::string::npos)
            << result.status.message();
        // The expected bytes are the game's, not leagueBefore: a run that put back its own earlier
        // copy would fail here.
        EXPECT_EQ(leaguebytes(), saved) << "the game's save was not left as the game wrote it";
        EXPECT_EQ(playerbytes(), playerBefore);
        for (const std::string& line : reporter.lines) {
            EXPECT_EQ(line.find("succesfully updated"), std::string::npos) << line;
        }
        EXPECT_FALSE(test::fileexists(state->leagueBackupPath)) << "no backup pair of a run "
                                                                   "that wrote nothing";
        // No half-made file with the ".new" ending may stay behind either.
        EXPECT_FALSE(test::fileexists(backupsourcepath(*state) + ".new"));
    }
}

// The game renames a new player file over the old one while the run writes: the run's writes
// into the league file, still the league's, go back, so that the league is the game's save
// and nothing of the run, never its roster beside the game's players.
TEST_F(ApplyTest, TheGameSavingOneFileWhileTheRunWritesLeavesNoHalfRun) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lets no program replace a file that the run holds open: the game's "
                    "save waits for the run instead";
#endif
    writechangedupdate(2);
    const std::string saved = playerBefore + "the game's next week";
    setpauseafterwrites([&] {
        test::writefile(playerpath() + ".game", saved);
        std::filesystem::rename(playerpath() + ".game", playerpath());
    });
    const ApplyResult result = apply();
    setpauseafterwrites({});
    EXPECT_FALSE(result.status);
    EXPECT_EQ(result.applied, 0);
    EXPECT_NE(result.status.message().find("the game saving the league?"), std::string::npos)
        << result.status.message();
    EXPECT_EQ(leaguebytes(), leagueBefore) << "the run's roster stayed beside the game's save";
    EXPECT_EQ(playerbytes(), saved);
    for (const std::string& line : reporter.lines) {
        EXPECT_EQ(line.find("succesfully updated"), std::string::npos) << line;
    }
    EXPECT_FALSE(test::fileexists(state->leagueBackupPath));
    EXPECT_FALSE(test::fileexists(backupsourcepath(*state) + ".new"));
}

// The game cuts the player file short after the run's last check (it truncates and rewrites in
// place), before the run's writes or after them: the run never pads it out to its old length
// with zeros, never says a team was updated, and what it wrote into the league file goes back.
TEST_F(ApplyTest, APlayerFileCutShortWhileTheRunWritesIsNeverPadded) {
    UpdateContents update = contentsof(2);
    std::swap(update.ids[1], update.ids[3]);
    for (int s = 1; s <= kSlots; ++s) update.lastNames[static_cast<std::size_t>(s)] = "Renamed";
    writeupdate(2, update);
    using Seam = void (*)(std::function<void()>);
    for (const Seam seam : {Seam{&setpauseafterchecks}, Seam{&setpauseafterwrites}}) {
        SCOPED_TRACE(seam == Seam{&setpauseafterchecks} ? "before the writes" : "after the writes");
        writefile(leaguepath(), leagueBefore);
        writefile(playerpath(), playerBefore);
        takefilesasread();
        reporter.clear();
        const std::size_t shorter = playerBefore.size() / 2;
        seam([&] { std::filesystem::resize_file(playerpath(), shorter); });
        const ApplyResult result = apply();
        seam({});
        EXPECT_FALSE(result.status);
        EXPECT_EQ(result.applied, 0);
        EXPECT_NE(result.status.message().find("cut the file short"), std::string::npos)
            << result.status.message();
        EXPECT_EQ(playerbytes(), playerBefore.substr(0, shorter)) << "the player file was padded";
        EXPECT_EQ(leaguebytes(), leagueBefore) << "the run's roster stayed in the league file";
        for (const std::string& line : reporter.lines) {
            EXPECT_EQ(line.find("succesfully updated"), std::string::npos) << line;
        }
    }
}

// A run handed the bytes its open read checks through the descriptors it writes that the files
// still hold them: the game's save in between stops it before anything is written; without one
// it applies as a run that reads the files itself.
TEST_F(ApplyTest, ARunOverTheOpensBytesChecksTheFilesStillHoldThem) {
    UpdateContents update = contentsof(2);
    std::swap(update.ids[1], update.ids[3]);
    writeupdate(2, update);
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "the game saved in between" : "nothing in between");
        writefile(leaguepath(), leagueBefore);
        writefile(playerpath(), playerBefore);
        takefilesasread();
        std::filesystem::remove_all(backupfolder);
        reporter.clear();
        GameFileBytes opened;
        opened.league.assign(leagueBefore);
        opened.player.assign(playerBefore);
        std::string week = playerBefore;
        week[week.size() / 2] = static_cast<char>(week[week.size() / 2] ^ 0x11);
        if (saved) writefile(playerpath(), week);
        const ApplyResult result = applyupdatefiles(*state, reporter, std::move(opened));
        if (saved) {
            EXPECT_FALSE(result.status);
            EXPECT_NE(result.status.message().find("have changed since they were opened"),
                      std::string::npos)
                << result.status.message();
            EXPECT_EQ(leaguebytes(), leagueBefore);
            EXPECT_EQ(playerbytes(), week);
        } else {
            ASSERT_TRUE(result.status) << result.status.message();
            EXPECT_EQ(result.applied, 1);
            EXPECT_NE(leaguebytes(), leagueBefore);
            EXPECT_EQ(readfile(state->leagueBackupPath), leagueBefore);
            EXPECT_EQ(readfile(state->playerBackupPath), playerBefore);
        }
    }
}

#ifndef _WIN32
// The backups are as private as the league: made with the league file's mode, in a folder made
// for the user alone.
TEST_F(ApplyTest, BackupsKeepTheLeaguesPrivacy) {
    std::filesystem::remove_all(backupfolder);
    ::chmod(leaguepath().c_str(), 0600);
    const mode_t mask = ::umask(022);
    const ApplyResult result = apply();
    ::umask(mask);
    ASSERT_TRUE(result.status) << result.status.message();
    const auto mode = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
    };
    EXPECT_EQ(mode(backupfolder), 0700u);
    for (const std::string& file :
         {state->leagueBackupPath, state->playerBackupPath, backupsourcepath(*state)}) {
        EXPECT_EQ(mode(file), 0600u) << file;
    }
}

// Root run with another user's HOME (or any run whose backup folder would be made in a folder
// of another user's) makes no folder there and writes nothing: the folder would be root's in the
// user's home, and the user's own next run would fail on it.
TEST_F(ApplyTest, NoBackupFolderIsMadeInAFolderOfAnotherUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const std::string home = scratch.file("home/");
    std::filesystem::create_directories(home);
    ::chown(home.c_str(), 4242, 4242);
    setbackuppaths(*state, home + ".local/share/DepthPost/");
    const ApplyResult result = apply();
    EXPECT_FALSE(result.status);
    EXPECT_NE(result.status.message().find("belongs to another user"), std::string::npos)
        << result.status.message();
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "a folder was made in the other user's home";
    EXPECT_EQ(leaguebytes(), leagueBefore);
    EXPECT_EQ(playerbytes(), playerBefore);
}
#endif

}  // namespace
}  // namespace dp
