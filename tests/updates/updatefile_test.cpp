// SPDX-License-Identifier: GPL-3.0-or-later
// The update file's name, the team number read back from a name, the descrambling of its
// first 189 bytes and the scan that marks the teams with a file in the input folder.
#include "updates/updatefile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/leaguefixture.h"

namespace dp {
namespace {

using test::writefile;

TEST(UpdateFileName, PutsAZeroBeforeOneDigitTeams) {
    EXPECT_EQ(updatefilename("spring", 7), "spring.D07");
    EXPECT_EQ(updatefilename("spring", 3), "spring.D03");
    EXPECT_EQ(updatefilename("spring", 12), "spring.D12");
    EXPECT_EQ(updatefilename("spring", 30), "spring.D30");
}

TEST(UpdateFileTeam, ReadsTheLastTwoCharactersLeniently) {
    const std::pair<const char*, int> cases[] = {
        {"spring.D05", 5},  {"spring.D1A", 1},  {"spring.DAB", 0},  {"spring.DA1", 0},
        {"spring.D30", 30}, {"spring.D00", 0},  {"spring.D31", 31}, {"spring.D 7", 7},
        {"spring.D+4", 4},  {"spring.D-3", -3}, {"7", 7},
    };
    for (const auto& [name, team] : cases) EXPECT_EQ(updatefileteam(name), team) << name;
}

TEST(Descrambling, KeyStartsAtTeamTimes105PlusKeyByteAndRunsOn) {
    // t = 5, keyByte = 32: byte 1 is combined with 45, byte 2 with 46, byte 189 with 233.
    std::string bytes(kUpdateFileBytes, '\0');
    bytes[0] = '\xFF';
    bytes[1] = '\x2A';
    bytes[188] = static_cast<char>(233 ^ 99);
    UpdateContents contents = decodeupdatefile(bytes, 5, 32);
    EXPECT_EQ(contents.ids[1], 1234);
    EXPECT_EQ(contents.jerseys[63], 99);

    // t = 30, keyByte = 0: byte 1 is combined with 78.
    bytes.assign(kUpdateFileBytes, '\0');
    bytes[0] = static_cast<char>(78 ^ 150);
    bytes[1] = static_cast<char>(79);
    EXPECT_EQ(decodeupdatefile(bytes, 30, 0).ids[1], 150);
}

TEST(Descrambling, EntriesArePlainAndFollowTheBlock) {
    std::string bytes(kUpdateFileBytes, '\0');
    const std::size_t entry2 = 189 + 27;
    bytes[entry2] = 11;
    bytes.replace(entry2 + 1, 13, "John\0\0\0\0\0\0\0\0\0", 13);
    bytes.replace(entry2 + 14, 13, "Smith        ", 13);
    UpdateContents contents = decodeupdatefile(bytes, 1, 0);
    EXPECT_EQ(contents.positions[2], 11);
    EXPECT_EQ(contents.firstNames[2], std::string("John\0\0\0\0\0\0\0\0\0", 13));
    EXPECT_EQ(contents.lastNames[2], "Smith        ");
}

class ScanTest : public test::LeagueFixture {};

TEST_F(ScanTest, MarksTeamsOneToThirtyOfThisLeagueAndClearsEarlierFlags) {
    load(test::standardleague(3, 4, 5));
    state->league.team(9).hasUpdate = true;  // from an earlier scan: its file is gone
    for (const char* name : {"spring.D05", "spring.D1A", "SPRING.d12", "spring.DAB", "spring.D00",
                             "spring.D31", "autumn.D07", "spring.D3", "spring.D030"}) {
        writefile(state->inputFolder + name, "x");
    }
    std::filesystem::create_directories(state->inputFolder + "spring.D20");  // a folder
    ASSERT_TRUE(scanupdatefiles(state->league, state->inputFolder));
    std::vector<int> flagged;
    for (int t = 1; t <= kMaxTeams; ++t) {
        if (state->league.team(t).hasUpdate) flagged.push_back(t);
    }
    EXPECT_EQ(flagged, (std::vector<int>{1, 5, 12}));
}

TEST_F(ScanTest, FolderThatCannotBeListedLeavesNoFlag) {
    load(test::standardleague(3, 4, 5));
    state->league.team(2).hasUpdate = true;
    Status scan = scanupdatefiles(state->league, scratch.file("missing/"));
    EXPECT_FALSE(scan);
    EXPECT_NE(scan.message().find("missing"), std::string::npos);
    EXPECT_FALSE(state->league.team(2).hasUpdate);
}

}  // namespace
}  // namespace dp
