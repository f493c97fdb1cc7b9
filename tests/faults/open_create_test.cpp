// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a league and creating an update file with each file operation failing in turn: a
// failure names the file, the league that was open stays open, and an older update file of
// the same name is untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "faults/faultsweep.h"
#include "league/leaguefile.h"
#include "support/leaguefixture.h"
#include "updates/makeupdatefile.h"

namespace dp {
namespace {

using test::fileexists;
using test::readfile;
using test::writefile;

// What tells one loaded league from another.
std::string fingerprint(const LeagueModel& model) {
    // The text covers team numbers 1 to kMaxTeams, beyond those the league uses, so data left in
    // an unused roster by a half-finished load shows up as a difference too.
    std::string text = model.leagueFilePath + "|" + model.leagueTitle + "|";
    for (const std::string& name : model.teamList) text += name + ",";
    for (int t = 1; t <= kMaxTeams; ++t) {
        text += std::to_string(model.team(t).rosterPos) + ":";
        for (int s = 1; s <= kSlots; ++s) {
            const RosterSlot& slot = model.slot(t, s);
            text += std::to_string(slot.playerId) + slot.firstName + slot.lastName +
                    std::to_string(slot.positionCode) + ";";
        }
    }
    return text;
}

class OpenCreateFaults : public test::LeagueFixture {};

TEST_F(OpenCreateFaults, OpeningKeepsTheOpenLeagueAndNamesTheFile) {
    // The open league and the one to be opened differ in name and in shape, so anything taken over
    // from the second file changes the fingerprint.
    load(test::standardleague(1, 4, 30), "autumn");
    const std::string open = fingerprint(state->league);
    const std::string path = test::standardleague(3, 8, 63).write(leaguefolder, "spring");
    const std::string leagueBefore = readfile(path);
    const std::string playerBefore = readfile(leaguefolder + "spring.pyr");
    OpenResult result;
    test::FaultRoad road;
    road.folders = {leaguefolder};
    // Nothing needs resetting: each failed run must leave the autumn league in state, which is the
    // starting point of the next run. Only the last run, the one without a failure, replaces it,
    // and the sweep ends there.
    road.prepare = [] {};
    road.run = [&] { result = readleaguefile(path, state->league, state->codes); };
    road.check = [&](bool failed) {
        EXPECT_EQ(readfile(path), leagueBefore);
        EXPECT_EQ(readfile(leaguefolder + "spring.pyr"), playerBefore);
        if (!failed) {
            EXPECT_EQ(result.outcome, OpenOutcome::loaded) << result.message;
            return;
        }
        EXPECT_EQ(result.outcome, OpenOutcome::failed);
        // A find from the end limited to position 0 matches only at the start of the message. The
        // prefix stops at the dot, so the message may name either the league file or spring.pyr,
        // whichever operation failed.
        EXPECT_EQ(result.message.rfind(leaguefolder + "spring.", 0), 0u) << result.message;
        EXPECT_NE(result.message.find("injected failure"), std::string::npos) << result.message;
        EXPECT_EQ(fingerprint(state->league), open) << "the open league must stay open";
    };
    const int points = test::sweep(road);
    std::printf("  open: %d failure points\n", points);
    EXPECT_GE(points, 4) << "open and read each of the two files";
}

TEST_F(OpenCreateFaults, CreatingLeavesAnOlderFileAsItWas) {
    load(test::standardleague(3, 4, 40));
    const std::string path = state->outputFolder + "spring.D02";
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "an older file of that name" : "no older file");
        CreateResult created;
        test::FaultRoad road;
        road.folders = {state->outputFolder, leaguefolder};
        // Each run starts from the same bytes: the file is removed first, then written again only
        // in the case with an older file. Clearing the reporter lets the check count the boxes of
        // this run alone.
        road.prepare = [&] {
            std::filesystem::remove(path);
            if (older) writefile(path, "the older file");
            reporter.clear();
        };
        road.run = [&] { created = makeupdatefile(*state, 2, reporter); };
        road.check = [&](bool failed) {
            if (!failed) {
                EXPECT_TRUE(created.status) << created.status.message();
                // The older file holds 14 bytes, so this size also shows that it was replaced and
                // not kept.
                EXPECT_EQ(readfile(path).size(), 1890u);
                return;
            }
            EXPECT_FALSE(created.status);
            EXPECT_TRUE(reporter.lines.empty());
            // A fatal check, because the next one reads boxes[0]. It returns from this lambda
            // only; the sweep then sees the fatal failure and stops.
            ASSERT_EQ(reporter.boxes.size(), 1u);
            EXPECT_NE(reporter.boxes[0].find(scratch.path()), std::string::npos)
                << reporter.boxes[0];
            if (older) {
                EXPECT_EQ(readfile(path), "the older file");
            } else {
                EXPECT_FALSE(fileexists(path));
            }
        };
        const int points = test::sweep(road);
        std::printf("  create, %s: %d failure points\n", older ? "replacing" : "new", points);
        EXPECT_GE(points, 6) << "read the league file, then create, write, flush, close, rename";
    }
}

}  // namespace
}  // namespace dp
