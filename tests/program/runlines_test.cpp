// SPDX-License-Identifier: GPL-3.0-or-later
// What is said about an update run beyond its own lines: the preview's lines for an input folder
// of every kind of file, a preview that cannot look at the files, a file's reasons as the
// preview words them, the counts and the lines of an empty folder and of an undo.
#include "program/runlines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/leaguefixture.h"

namespace dp {
namespace {

using Lines = std::vector<std::string>;

class PreviewRunTest : public test::LeagueFixture {
  protected:
    void SetUp() override { load(test::standardleague(3)); }

    // Team 2's file changes a jersey; team 3's names player 104 (team 1's) and 60000 (in no
    // file) for its players 184 and 185; spring.D04 is no update file; spring.D09 is of a team
    // the league lacks.
    void writeeveryoutcome() {
        UpdateContents jersey = contentsof(2);
        jersey.jerseys[3] = 88;
        writeupdate(2, jersey);
        UpdateContents others = contentsof(3);
        others.ids[5] = 104;
        others.ids[6] = 60000;
        writeupdate(3, others);
        test::writefile(state->inputFolder + "spring.D04", std::string(100, 'x'));
        test::writefile(state->inputFolder + "spring.D09", std::string(1890, 'x'));
    }
};

// Team 3's refusal: its reasons (the refusal's own tests hold their words) come between the
// run's own lines, the invalid file's box is folded in as a line where it came, and after the
// run's lines come the file passed over, the team without a file and the counts. With Verify
// Rosters off team 3's file would be applied: the players' names stand beside their ids, and
// the id the player file lacks is marked so.
TEST_F(PreviewRunTest, TheLinesSayWhatTheRunWouldDoWithEachFile) {
    struct Case {
        const char* what;
        bool verify;
        Lines lines;
    };
    const Case cases[] = {
        {"Verify Rosters on",
         true,
         {
             "Team 2 would be updated.",
             "  slot 3: jersey 3 -> 88",
             "Team 3 players on depthpost roster differ from league file!",
             "Team 3 would not be updated.",
             "  In the file, not on the team's roster: player 104 (Last1_5, First1_5)",
             "  In the file, not on the team's roster: player 60000 (not in the player file)",
             "  On the team's roster, not in the file: player 184 (Last3_5, First3_5)",
             "  On the team's roster, not in the file: player 185 (Last3_6, First3_6)",
             "Team 4 depthpost file does not appear to be valid!",
             "Team 4 would not be updated.",
             "  spring.D04 does not appear to be a valid DepthPost file.",
             "spring.D09 would be passed over: the league has no team of that number.",
             "No file from: Team 1 (team 1).",
             "In all: 1 would be updated, 2 would not, 1 of 4 teams sent no file, 1 file would be "
             "passed over.",
         }},
        {"Verify Rosters off",
         false,
         {
             "Team 2 would be updated.",
             "  slot 3: jersey 3 -> 88",
             "Team 3 would be updated.",
             "  slot 5: player 184 (Last3_5, First3_5) -> 104 (Last1_5, First1_5)",
             "  slot 6: player 185 (Last3_6, First3_6) -> 60000 (no such player in the player "
             "file)",
             "Team 4 depthpost file does not appear to be valid!",
             "Team 4 would not be updated.",
             "  spring.D04 does not appear to be a valid DepthPost file.",
             "spring.D09 would be passed over: the league has no team of that number.",
             "No file from: Team 1 (team 1).",
             "In all: 2 would be updated, 1 would not, 1 of 4 teams sent no file, 1 file would be "
             "passed over.",
         }},
    };
    writeeveryoutcome();
    const std::string leagueBefore = leaguebytes();
    const std::string playerBefore = playerbytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state->verifyRosters = c.verify;
        test::RecordingReporter lines;
        test::RecordingReporter faults;
        PreviewRun preview(*state, lines, &faults);
        ASSERT_TRUE(preview.run());
        EXPECT_EQ(lines.lines, c.lines);
        EXPECT_TRUE(lines.boxes.empty()) << ::testing::PrintToString(lines.boxes);
        // The invalid file's box is the run's, without the warning icon: no fault.
        EXPECT_EQ(preview.boxes().size(), 1u);
        EXPECT_TRUE(faults.boxes.empty()) << ::testing::PrintToString(faults.boxes);
        EXPECT_EQ(preview.result().files.size(), 4u);
    }
    EXPECT_EQ(leaguebytes(), leagueBefore);
    EXPECT_EQ(playerbytes(), playerBefore);
    EXPECT_FALSE(test::fileexists(state->leagueBackupPath));
    EXPECT_FALSE(test::fileexists(state->playerBackupPath));
}

// An input folder without an update file of the league: one line says so, naming the folder.
TEST_F(PreviewRunTest, AFolderWithoutUpdateFilesIsOneLineNamingIt) {
    test::writefile(state->inputFolder + "autumn.D01", std::string(1890, 'x'));
    test::RecordingReporter lines;
    PreviewRun preview(*state, lines);
    ASSERT_TRUE(preview.run());
    const Lines none{
        "No DepthPost files of the league SPRING (spring.D01, spring.D02, ...) are in " +
        state->inputFolder + "."};
    EXPECT_EQ(lines.lines, none);
    EXPECT_EQ(nofilesline(*state), none.front());
    EXPECT_EQ(nofilesline(*state, preview.result()), none.front());
}

// The run cannot look at the files (the league file is gone, the input folder is not there): no
// line, and its box says why, with the warning icon, to the faults too.
TEST_F(PreviewRunTest, ARunThatCannotLookAtTheFilesGivesNoLineButItsFault) {
    const std::pair<const char*, std::function<void()>> breakages[] = {
        {"the input folder is not there", [this] { state->inputFolder = scratch.file("gone/"); }},
        {"the league file is gone", [this] { std::filesystem::remove(leaguepath()); }},
    };
    writeeveryoutcome();
    for (const auto& [what, breakage] : breakages) {
        SCOPED_TRACE(what);
        reopen();
        breakage();
        test::RecordingReporter lines;
        test::RecordingReporter faults;
        PreviewRun preview(*state, lines, &faults);
        EXPECT_FALSE(preview.run());
        EXPECT_TRUE(lines.lines.empty()) << ::testing::PrintToString(lines.lines);
        ASSERT_EQ(preview.boxes().size(), 1u);
        EXPECT_EQ(preview.boxes()[0].icon, BoxIcon::warning);
        ASSERT_EQ(faults.boxes.size(), 1u);
        EXPECT_EQ(faults.boxes[0], std::string(kProgramTitle) + ": " + preview.boxes()[0].text);
    }
}

// A file's reasons as the preview words them: only its line for its outcome changes, by the
// outcome it had, whatever the other lines end with.
TEST(PreviewReasons, OnlyTheLineForTheFilesOutcomeIsReworded) {
    struct Case {
        const char* what;
        FileOutcome outcome;
        Lines reasons;
        Lines preview;
    };
    const Case cases[] = {
        {"applied",
         FileOutcome::applied,
         {"Lions succesfully updated!"},
         {"Lions would be updated."}},
        {"refused",
         FileOutcome::refused,
         {"Lions players on depthpost roster differ from league file!", "Lions was not updated!",
          "  Lions was not updated!"},
         {"Lions players on depthpost roster differ from league file!",
          "Lions would not be updated.", "  Lions was not updated!"}},
        {"skipped",
         FileOutcome::skipped,
         {"Lions has no roster in the league file!", "Lions was not updated!"},
         {"Lions has no roster in the league file!", "Lions would not be updated."}},
        {"a line with the other outcome's ending is left as it is",
         FileOutcome::refused,
         {"Lions depthpost file does not appear to be valid!", "Lions succesfully updated!",
          "Lions was not updated!"},
         {"Lions depthpost file does not appear to be valid!", "Lions succesfully updated!",
          "Lions would not be updated."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileReport file;
        file.teamName = "Lions";
        file.outcome = c.outcome;
        file.reasons = c.reasons;
        EXPECT_EQ(previewreasons(file), c.preview);
    }
    FileReport passedOver;
    passedOver.reasons = {"x was not updated!"};
    EXPECT_EQ(previewreasons(passedOver), passedOver.reasons) << "a file of no team has no line";
}

// The line of an undo names the league in capitals, and the run it went back before: the last
// one, or a run of the history by its number.
TEST(UndoneLine, NamesTheLeagueAndTheRun) {
    UndoTarget target;
    target.leagueFile = "Spring.lge";
    EXPECT_EQ(undoneline(target),
              "SPRING undone: the league file and the player file are back as "
              "they were before the last update run.");
    target.run = 3;
    EXPECT_EQ(undoneline(target),
              "SPRING undone: the league file and the player file are back as "
              "they were before update run 3.");
}

}  // namespace
}  // namespace dp
