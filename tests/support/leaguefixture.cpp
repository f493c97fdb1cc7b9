// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/leaguefixture.h"

#include <filesystem>
#include <utility>

#include "league/leaguefile.h"
#include "program/openleague.h"

namespace dp::test {

LeagueFixture::LeagueFixture()
    : leaguefolder(scratch.file("league/")), backupfolder(scratch.file("backup/")) {
    std::filesystem::create_directories(leaguefolder);
    std::filesystem::create_directories(scratch.file("in"));
    std::filesystem::create_directories(scratch.file("out"));
}

::testing::AssertionResult openedleague(const std::string& path, ProgramState& state,
                                        const std::string& backupFolder) {
    RecordingReporter opening;
    if (openleague(path, state, backupFolder, opening) == OpenOutcome::loaded) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << path << " was not loaded: " << ::testing::PrintToString(opening.boxes);
}

void LeagueFixture::load(const TestLeague& league, const std::string& name) {
    league.write(leaguefolder, name);
    leaguename = name;
    reopen();
}

void LeagueFixture::reopen() {
    state = std::make_unique<ProgramState>();
    ASSERT_TRUE(openedleague(leaguefolder + leaguename + ".lge", *state, backupfolder));
    state->inputFolder = scratch.file("in/");
    state->outputFolder = scratch.file("out/");
}

void LeagueFixture::takefilesasread() {
    state->league.leagueFilePrint = io::contentsprint(leaguebytes());
    state->league.playerFilePrint = io::contentsprint(playerbytes());
}

UpdateContents LeagueFixture::contentsof(int t) const {
    UpdateContents contents;
    const std::string league = leaguebytes();
    const auto at = static_cast<std::size_t>(state->league.team(t).rosterPos - 1);
    const UpdateContents stored = decodeupdatefile(
        std::string_view(league).substr(at, kRosterBlockBytes), t, state->league.team(t).keyByte);
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        const RosterSlot& slot = state->league.slot(t, s);
        contents.ids[i] = slot.playerId;
        contents.jerseys[i] = stored.jerseys[i];
        contents.positions[i] = slot.positionCode;
        contents.firstNames[i] = slot.firstName;
        contents.lastNames[i] = slot.lastName;
    }
    return contents;
}

std::string LeagueFixture::writeupdate(int t, const UpdateContents& contents,
                                       std::string fileName) {
    if (fileName.empty()) fileName = updatefilename(state->league.leagueName, t);
    const std::string path = state->inputFolder + fileName;
    writefile(path, encodeupdatefile(contents, t, state->league.team(t).keyByte));
    return path;
}

std::string LeagueFixture::writeupdate(int t, const UpdateContents& contents, std::uint8_t key) {
    const std::string path = state->inputFolder + updatefilename(state->league.leagueName, t);
    writefile(path, encodeupdatefile(contents, t, key));
    return path;
}

UpdateContents LeagueFixture::writechangedupdate(int t) {
    UpdateContents contents = contentsof(t);
    changeasowner(contents);
    writeupdate(t, contents);
    return contents;
}

void LeagueFixture::loadchangedupdate(int t) {
    load(standardleague(3));
    writechangedupdate(t);
}

void changeasowner(UpdateContents& contents) {
    std::swap(contents.ids[1], contents.ids[2]);
    contents.positions[3] = 7;
    contents.lastNames[4] = "Renamed";
}

std::vector<std::int64_t> changedpositions(const std::string& before, const std::string& after) {
    std::vector<std::int64_t> positions;
    EXPECT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i]) positions.push_back(static_cast<std::int64_t>(i) + 1);
    }
    return positions;
}

}  // namespace dp::test
