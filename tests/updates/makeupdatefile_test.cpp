// SPDX-License-Identifier: GPL-3.0-or-later
// Creating an update file: its bytes, its messages, and what happens when it cannot be made.
#include "updates/makeupdatefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "league/leaguefile.h"
#include "updates/applyupdates.h"

#include "support/leaguefixture.h"

namespace dp {
namespace {

using test::fileexists;
using test::readfile;
using test::writefile;

class MakeUpdateFileTest : public test::LeagueFixture {};

TEST_F(MakeUpdateFileTest, CopiesTheRosterBlockFromDiskAndTheEntriesFromTheModel) {
    test::TestLeague league = test::standardleague(2, 4, 40);
    league.teams[2].name = "Team 3";
    load(league);
    const int t = 3;
    const TeamRecord& team = state->league.team(t);
    // The league file on disk changes after it was loaded: the block comes from the disk.
    std::string onDisk = leaguebytes();
    onDisk[static_cast<std::size_t>(team.rosterPos - 1)] ^= 0x55;
    writefile(leaguepath(), onDisk);
    takefilesasread();
    writefile(state->outputFolder + "spring.D03", std::string(4000, 'x'));  // an older file

    CreateResult result = makeupdatefile(*state, t, reporter);
    ASSERT_TRUE(result.status) << result.status.message();
    EXPECT_EQ(result.path, state->outputFolder + "spring.D03");
    const std::string bytes = readfile(result.path);
    ASSERT_EQ(bytes.size(), 1890u) << "the older, longer file is replaced whole";
    EXPECT_EQ(bytes.substr(0, 189),
              onDisk.substr(static_cast<std::size_t>(team.rosterPos - 1), 189));
    for (int s = 1; s <= kSlots; ++s) {
        const RosterSlot& slot = state->league.slot(t, s);
        const std::string entry = bytes.substr(static_cast<std::size_t>(189 + 27 * (s - 1)), 27);
        EXPECT_EQ(entry, static_cast<char>(slot.positionCode) + slot.firstName + slot.lastName)
            << "slot " << s;
    }
    EXPECT_EQ(reporter.boxes,
              (std::vector<std::string>{"Finished:   DepthPost file created. Please send " +
                                        result.path + " to your league commissioner."}));
    EXPECT_EQ(reporter.lines,
              (std::vector<std::string>{"DepthPost file created for Team 3           "}));
}

// After this program's own update run has reordered a roster and renamed a player, a file made
// in the same session holds the entries of the new order: the same bytes as a file made after
// opening the league again.
TEST_F(MakeUpdateFileTest, AfterOwnUpdateRunEntriesFollowTheWrittenRoster) {
    load(test::standardleague(2, 4, 40));
    const int t = 1;
    UpdateContents update = contentsof(t);
    std::swap(update.ids[1], update.ids[2]);
    std::swap(update.jerseys[1], update.jerseys[2]);
    std::swap(update.positions[1], update.positions[2]);
    std::swap(update.firstNames[1], update.firstNames[2]);
    std::swap(update.lastNames[1], update.lastNames[2]);
    update.lastNames[3] = std::string("Renamed\0\0\0\0\0\0", 13);
    writeupdate(t, update);
    const ApplyResult run = applyupdatefiles(*state, reporter);
    ASSERT_EQ(run.applied, 1) << ::testing::PrintToString(reporter.boxes);

    const CreateResult sameSession = makeupdatefile(*state, t, reporter);
    ASSERT_TRUE(sameSession.status) << sameSession.status.message();
    const std::string made = readfile(sameSession.path);
    reopen();
    const CreateResult afterReopen = makeupdatefile(*state, t, reporter);
    ASSERT_TRUE(afterReopen.status) << afterReopen.status.message();
    EXPECT_EQ(made, readfile(afterReopen.path));
    EXPECT_EQ(made.substr(189 + 27 * 2 + 14, 13), update.lastNames[3]);
}

// The box names the file that was written, in its own letter case.
TEST(CreatedMessage, NamesThePathAsWritten) {
    EXPECT_EQ(createdmessage("/home/Owner/out/spring.D07"),
              "  DepthPost file created. Please send /home/Owner/out/spring.D07 to your league "
              "commissioner.");
}

TEST_F(MakeUpdateFileTest, FailuresShowABoxAndCreateNothing) {
#ifdef _WIN32
    const char* kNothere = "nothere\\spring.D02: cannot create";
#else
    const char* kNothere = "nothere/spring.D02: cannot create";
#endif
    const test::TestLeague league = test::standardleague(3, 4, 10);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int team;
        std::string expected;  // found in the box text
    };
    const Case cases[] = {
        {"no team selected", [] {}, 0, "DepthPost: No team is selected."},
        {"beyond the team list", [] {}, 5, "DepthPost: No team is selected."},
        {"missing output folder", [&] { state->outputFolder = scratch.file("nothere/"); }, 2,
         kNothere},
        {"league file gone", [&] { std::filesystem::remove(leaguepath()); }, 2,
         "spring.lge: cannot open"},
        {"league file cut short",
         [&] {
             writefile(leaguepath(), leaguebytes().substr(0, 400));
             takefilesasread();
         },
         2, "the roster of team 2 lies outside the file (400 bytes)"},
        // The names would come from the model of another season.
        {"player file rewritten since the league was opened",
         [&] { writefile(playerpath(), playerbytes() + "x"); }, 2,
         "spring.lge: the league files have changed since they were opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(league);
        reporter.clear();
        c.prepare();
        CreateResult result = makeupdatefile(*state, c.team, reporter);
        EXPECT_FALSE(result.status);
        ASSERT_EQ(reporter.boxes.size(), 1u);
        EXPECT_NE(reporter.boxes[0].find(c.expected), std::string::npos) << reporter.boxes[0];
        EXPECT_TRUE(reporter.lines.empty());
        EXPECT_FALSE(fileexists(state->outputFolder + "spring.D02"));
    }
}

TEST_F(MakeUpdateFileTest, TeamWithoutRosterChunkIsRefused) {
    test::TestLeague league = test::standardleague(3, 3, 10);
    load(league);
    LeagueFileBuilder builder = league.leaguebuilder();
    builder.teamchunk(4, "Team 4");  // a fourth team chunk, no roster chunk for it
    writefile(leaguepath(), builder.bytes());
    reopen();
    ASSERT_EQ(state->league.teamList.size(), 4u);

    CreateResult result = makeupdatefile(*state, 4, reporter);
    EXPECT_FALSE(result.status);
    EXPECT_EQ(reporter.boxes,
              (std::vector<std::string>{"DepthPost: " + leaguepath() +
                                        ": team 4 has no roster in this league file. No "
                                        "DepthPost file was created."}));
    EXPECT_FALSE(fileexists(state->outputFolder + "spring.D04"));
}

}  // namespace
}  // namespace dp
