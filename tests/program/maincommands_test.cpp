// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands over a view that records what it is told: what a league file that
// holds more team chunks than the drop-down can offer becomes, and where the working folders
// are as leagues are opened and folders chosen.
#include "program/maincommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "support/recordingview.h"
#include "support/reporters.h"
#include "support/scratch.h"

namespace dp {
namespace {

using test::RecordingView;

// 35 team chunks: the drop-down offers the first 30, a box names the five skipped, and no
// selection (the user's, or a stored last team of 33) reaches a team past them.
TEST(MainCommandsTeams, ALeagueWithThirtyFiveTeamChunksOffersTheFirstThirty) {
    test::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("out"));
    test::TestLeague league = test::standardleague(3, 30, 2);
    for (int i = 0; i < 5; ++i) {
        test::TestTeam again = league.teams[static_cast<std::size_t>(i)];
        again.name = "Extra";
        league.teams.push_back(again);
    }
    const std::string path = league.write(scratch.path(), "spring");
    const std::string settingsPath = scratch.file("depthpost.ini");
    test::writefile(settingsPath, "[league:spring]\r\nvalidinpath=yes\r\ninpath=" + scratch.path() +
                                      "\r\nvalidoutpath=yes\r\noutpath=" + scratch.file("out/") +
                                      "\r\nvalidlastteam=yes\r\nlastteam=33\r\n");
    ProgramState state;
    test::RecordingReporter reporter;
    Settings settings(settingsPath, reporter);
    RecordingView view;
    MainCommands commands(state, settings, reporter, view,
                          ProgramPlaces{scratch.path(), settingsPath, scratch.file("data/")});
    commands.startup();
    ASSERT_EQ(commands.openleaguefile(path), OpenOutcome::loaded);

    EXPECT_EQ(view.teams.size(), 30u);
    EXPECT_EQ(std::count(view.teams.begin(), view.teams.end(), "Extra"), 0);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    std::size_t skipped = 0;
    for (std::size_t at = 0;
         (at = reporter.boxes[0].find("a team chunk beyond the first 30", at)) != std::string::npos;
         ++at) {
        ++skipped;
    }
    EXPECT_EQ(skipped, 5u) << reporter.boxes[0];
    EXPECT_EQ(view.selection, 0) << "a stored team outside the list counts as not set";
    EXPECT_NE(test::readfile(settingsPath).find("lastteam=1\r\n"), std::string::npos);

    commands.selectteam(33);
    commands.selectteam(30);
    EXPECT_EQ(state.selectedPosition, 0) << "no entry past the list can be selected";
    commands.selectteam(29);
    EXPECT_TRUE(view.commands.create);
    reporter.clear();
    commands.createupdatefile();
    EXPECT_EQ(test::readfile(scratch.file("out/spring.D30")).size(), 1890u)
        << ::testing::PrintToString(reporter.boxes);
}

// An installed program: the folders start in the home folder; a league opened while no folder
// was chosen in this run brings its own folder, which its settings then keep; once a folder is
// chosen, a new league keeps the folders as they are.
TEST(MainCommandsFolders, AnInstalledProgramsLeaguesBringTheirOwnFoldersUntilOneIsChosen) {
    test::ScratchFolder scratch;
    const test::TestLeague league = test::standardleague(3, 4, 20);
    std::vector<std::string> leagues;
    for (const char* name : {"a", "b", "c", "mail"}) {
        std::filesystem::create_directories(scratch.file(name));
        leagues.push_back(league.write(scratch.file(name) + "/", name));
    }
    ProgramState state;
    test::RecordingReporter reporter;
    Settings settings(scratch.file("config/DepthPost/depthpost.ini"), reporter);
    RecordingView view;
    MainCommands commands(
        state, settings, reporter, view,
        ProgramPlaces{scratch.file("home/"), settings.path(), scratch.file("data/"), false});
    commands.startup();
    EXPECT_EQ(view.inputFolder, scratch.file("home/"));
    EXPECT_EQ(view.outputFolder, scratch.file("home/"));

    const auto open = [&](std::size_t which, const std::string& input, const std::string& output) {
        SCOPED_TRACE(leagues[which]);
        ASSERT_EQ(commands.openleaguefile(leagues[which]), OpenOutcome::loaded);
        EXPECT_EQ(view.inputFolder, input);
        EXPECT_EQ(view.outputFolder, output);
        EXPECT_EQ(state.inputFolder, input);
    };
    open(0, scratch.file("a/"), scratch.file("a/"));
    open(1, scratch.file("b/"), scratch.file("b/"));
    EXPECT_NE(test::readfile(settings.path()).find("inpath=" + scratch.file("b/") + "\r\n"),
              std::string::npos)
        << "the settings folder is made and the league's folder kept";
    // A Browse that is cancelled chooses nothing.
    commands.chooseinputfolder(FolderChoice{kFolderCancelled, {}});
    open(2, scratch.file("c/"), scratch.file("c/"));
    commands.chooseoutputfolder(FolderChoice{kFolderChosen, scratch.file("mail")});
    open(0, scratch.file("a/"), scratch.file("a/"));  // as its settings keep them
    open(3, scratch.file("a/"), scratch.file("a/"));  // a folder was chosen: the spec's rule
    EXPECT_TRUE(reporter.boxes.empty()) << ::testing::PrintToString(reporter.boxes);
    EXPECT_FALSE(std::filesystem::exists(scratch.file("data")))
        << "the backups' folder is made by the first update run, not by an open";
}

// A copy the user unpacked keeps its folders where they are when a league opens.
TEST(MainCommandsFolders, APortableCopyKeepsTheProgramsFolderForANewLeague) {
    test::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("league"));
    const std::string path = test::standardleague(3, 4, 20).write(scratch.file("league/"), "a");
    ProgramState state;
    test::RecordingReporter reporter;
    Settings settings(scratch.file("depthpost.ini"), reporter);
    RecordingView view;
    MainCommands commands(state, settings, reporter, view,
                          ProgramPlaces{scratch.path(), settings.path(), scratch.path(), true});
    commands.startup();
    ASSERT_EQ(commands.openleaguefile(path), OpenOutcome::loaded);
    EXPECT_EQ(view.inputFolder, scratch.path());
    EXPECT_EQ(view.outputFolder, scratch.path());
}

// The way out of "the league files have changed since they were opened": choosing the open
// league again reads it again when its files changed, and only then.
TEST(MainCommandsOpen, TheOpenLeagueChosenAgainIsReadAgainWhenItsFilesChanged) {
    test::ScratchFolder scratch;
    test::TestLeague league = test::standardleague(3, 4, 20);
    const std::string path = league.write(scratch.path(), "spring");
    ProgramState state;
    test::RecordingReporter reporter;
    Settings settings(scratch.file("depthpost.ini"), reporter);
    RecordingView view;
    MainCommands commands(state, settings, reporter, view,
                          ProgramPlaces{scratch.path(), settings.path(), scratch.file("data/")});
    commands.startup();
    ASSERT_EQ(commands.openleaguefile(path), OpenOutcome::loaded);
    EXPECT_EQ(commands.openleaguefile(path), OpenOutcome::alreadyOpen) << "unchanged files";

    league.title = "After The Game Saved";
    league.write(scratch.path(), "spring");
    reporter.clear();
    commands.updaterosters();
    ASSERT_FALSE(reporter.boxes.empty());
    EXPECT_NE(reporter.boxes.front().find("open the league again (File > Open League File)"),
              std::string::npos)
        << reporter.boxes.front();
    EXPECT_EQ(commands.openleaguefile(path), OpenOutcome::loaded);
    EXPECT_EQ(state.league.leagueTitle.rfind("After The Game Saved", 0), 0u);
    reporter.clear();
    commands.updaterosters();
    EXPECT_TRUE(reporter.boxes.empty()) << ::testing::PrintToString(reporter.boxes);
}

// A file that cannot be read or written is a fault, and every fault is the program's box with
// the warning icon: a league file that is a folder, an output folder that is not there.
TEST(MainCommandsFaults, FileFaultsAreWarningBoxes) {
    test::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("folder.lge"));
    test::writefile(scratch.file("folder.pyr"), "");
    const std::string path = test::standardleague(3, 4, 20).write(scratch.path(), "spring");
    ProgramState state;
    test::RecordingReporter reporter;
    Settings settings(scratch.file("depthpost.ini"), reporter);
    RecordingView view;
    MainCommands commands(state, settings, reporter, view,
                          ProgramPlaces{scratch.path(), settings.path(), scratch.file("data/")});
    commands.startup();
    reporter.clear();
    EXPECT_EQ(commands.openleaguefile(scratch.file("folder.lge")), OpenOutcome::failed);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].rfind("DepthPost: ", 0), 0u) << reporter.boxes[0];
    EXPECT_EQ(reporter.icons, std::vector<BoxIcon>{BoxIcon::warning});

    ASSERT_EQ(commands.openleaguefile(path), OpenOutcome::loaded);
    commands.selectteam(0);
    state.outputFolder = scratch.file("gone/");
    reporter.clear();
    commands.createupdatefile();
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_NE(reporter.boxes[0].find(scratch.file("gone/spring.D01")), std::string::npos)
        << reporter.boxes[0];
    EXPECT_EQ(reporter.icons, std::vector<BoxIcon>{BoxIcon::warning});
}

// Which commands are enabled after each step of a session, over the view: the rule lives in
// MainCommands (the window's tests check only that the menu items follow what it shows).
TEST(MainCommandsSequence, CommandsAreEnabledAsTheSessionGoesOn) {
    test::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("mail"));
    std::filesystem::create_directories(scratch.file("league"));
    const test::TestLeague league = test::standardleague(3, 4, 20);
    const std::string path = league.write(scratch.file("league/"), "spring");
    ProgramState state;
    test::RecordingReporter reporter;
    Settings settings(scratch.file("depthpost.ini"), reporter);
    RecordingView view;
    MainCommands commands(
        state, settings, reporter, view,
        ProgramPlaces{scratch.file("mail/"), settings.path(), scratch.file("data/"), true});
    struct Step {
        const char* what;
        std::function<void()> run;
        CommandStates expected;  // team list, create, update, undo, view
    };
    const Step steps[] = {
        {"start-up", [&] { commands.startup(); }, {false, false, false, false, false}},
        {"a file that is no league: nothing opens",
         [&] {
             test::writefile(scratch.file("bad.lge"), "XXXX");
             commands.openleaguefile(scratch.file("bad.lge"));
         },
         {false, false, false, false, false}},
        {"the league opened: team 1 selected, it has no update file",
         [&] { commands.openleaguefile(path); },
         {true, true, true, false, false}},
        {"team 2's update file created into the input folder",
         [&] {
             commands.selectteam(1);
             commands.createupdatefile();
             commands.chooseinputfolder(FolderChoice{kFolderChosen, scratch.file("mail")});
         },
         {true, true, true, false, true}},
        {"team 1 selected: no file to view",
         [&] { commands.selectteam(0); },
         {true, true, true, false, false}},
        {"the update run: undo becomes available",
         [&] { commands.updaterosters(); },
         {true, true, true, true, false}},
        {"a refused file keeps the open league and its undo",
         [&] { commands.openleaguefile(scratch.file("bad.lge")); },
         {true, true, true, true, false}},
        {"undone: undo is gone again",
         [&] { commands.undoupdate(); },
         {true, true, true, false, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        const CommandStates& shown = view.commands;
        EXPECT_EQ(shown.teamList, step.expected.teamList);
        EXPECT_EQ(shown.create, step.expected.create);
        EXPECT_EQ(shown.update, step.expected.update);
        EXPECT_EQ(shown.undo, step.expected.undo);
        EXPECT_EQ(shown.view, step.expected.view);
    }
}

}  // namespace
}  // namespace dp
