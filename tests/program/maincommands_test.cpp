// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands over a view that records what it is told: what a league file that
// holds more team chunks than the drop-down can offer becomes, where the working folders are as
// leagues are opened and folders chosen, the open league chosen again, faults as warning boxes,
// which commands are enabled as a session goes on and with no team selected, what Preview Update
// returns, and Undo's question when the files are no longer the run's own.
#include "program/maincommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "program/runlines.h"
#include "support/leaguefixture.h"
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
    open(3, scratch.file("a/"), scratch.file("a/"));  // a folder was chosen: the folders stay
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

// The window's commands over a recording view, on the league fixture's league with team 2's
// changed update file: the working folders start in the fixture's input folder (a portable copy
// keeps them there), the backups go to its backup folder.
class MainCommandsRun : public test::LeagueFixture {
  protected:
    void SetUp() override { loadchangedupdate(2); }

    // The commands started and the league opened, as the window opens it.
    void open() {
        commands.startup();
        ASSERT_EQ(commands.openleaguefile(leaguepath()), OpenOutcome::loaded);
        reporter.clear();
    }
    // The game's next season written over the league's files: other rosters, other player-file
    // keys.
    void playnextseason() {
        test::TestLeague next = test::standardleague(3);
        next.title = "Next Season";
        next.substitutionSeed = 99;
        std::swap(next.teams[1].ids[0], next.teams[1].ids[5]);
        next.write(leaguefolder, leaguename);
    }

    ProgramState window;
    Settings settings{scratch.file("depthpost.ini"), reporter};
    test::RecordingView view;
    MainCommands commands{window, settings, reporter, view,
                          ProgramPlaces{scratch.file("in/"), settings.path(), backupfolder}};
};

// With no team selected (a stored last team of 0) Create and View are off, since both act on
// the selected team; selecting one turns Create on.
TEST_F(MainCommandsRun, WithNoTeamSelectedCreateAndViewAreOff) {
    test::writefile(settings.path(), "[league:spring]\r\nvalidlastteam=yes\r\nlastteam=0\r\n");
    open();
    EXPECT_EQ(view.selection, -1);
    EXPECT_FALSE(view.commands.create);
    EXPECT_FALSE(view.commands.view);
    commands.selectteam(0);
    EXPECT_TRUE(view.commands.create);
    EXPECT_FALSE(view.commands.view) << "team 1 has no update file";
    commands.selectteam(1);
    EXPECT_TRUE(view.commands.view);
}

// Preview Update: the dry run's lines as the preview words them (runlines' tests hold them) are
// returned; nothing is written, not even the backups; the message list and Undo stay as they
// were, and the run's box without the warning icon is one of the lines, not a box. With no update
// file the preview and the run say so; a league file that cannot be read gives a box and no
// preview.
TEST_F(MainCommandsRun, PreviewReturnsTheDryRunsLinesAndWritesNothing) {
    test::writefile(state->inputFolder + "spring.D04", std::string(100, 'x'));
    open();
    const test::GameFiles before = gamefiles();
    const std::optional<std::vector<std::string>> lines = commands.previewupdate();
    ASSERT_TRUE(lines);
    ASSERT_FALSE(lines->empty());
    EXPECT_EQ(lines->front(), "Team 2 would be updated.");
    EXPECT_NE(std::find(lines->begin(), lines->end(),
                        "  spring.D04 does not appear to be a valid DepthPost file."),
              lines->end())
        << ::testing::PrintToString(*lines);
    EXPECT_EQ(lines->back(), "In all: 1 would be updated, 1 would not, 2 of 4 teams sent no file.");
    EXPECT_TRUE(gamefiles() == before);
    EXPECT_FALSE(test::fileexists(window.leagueBackupPath));
    EXPECT_FALSE(test::fileexists(window.playerBackupPath));
    EXPECT_TRUE(reporter.lines.empty()) << ::testing::PrintToString(reporter.lines);
    EXPECT_TRUE(reporter.boxes.empty()) << ::testing::PrintToString(reporter.boxes);
    EXPECT_FALSE(view.commands.undo);

    std::filesystem::remove(state->inputFolder + "spring.D02");
    std::filesystem::remove(state->inputFolder + "spring.D04");
    const std::string none = nofilesline(window);
    EXPECT_EQ(commands.previewupdate(), std::vector<std::string>{none});
    commands.updaterosters();
    EXPECT_EQ(reporter.lines, std::vector<std::string>{none});

    reporter.clear();
    std::filesystem::remove(leaguepath());
    EXPECT_EQ(commands.previewupdate(), std::nullopt);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_NE(reporter.boxes[0].find(leaguepath()), std::string::npos) << reporter.boxes[0];
}

// Undo asks first when it cannot show that the game files still hold what the update left (the
// game played the next season since): No changes nothing and keeps Undo; Yes keeps the newer
// files beside the backups as the first kept pair, puts the league back, and a box names the
// pair. Over the run's own files it undoes without asking. Either way an undo that restored
// says so in the message list and turns Undo off.
struct UndoCase {
    const char* name;
    bool nextSeason;  // the game rewrote the league after the update
    bool yes;         // the answer to the question
    bool asks;
    bool restored;
};

const UndoCase kUndoCases[] = {
    {"TheRunsOwnFilesAreUndoneWithoutAsking", false, false, false, true},
    {"NewerFilesAskFirstAndNoChangesNothing", true, false, true, false},
    {"NewerFilesAskFirstAndYesKeepsThemThenUndoes", true, true, true, true},
};

class UndoAsksFirst : public MainCommandsRun, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoAsksFirst, WhenTheFilesAreNotTheRunsOwn) {
    const UndoCase& c = GetParam();
    const test::GameFiles original = gamefiles();
    open();
    commands.updaterosters();
    ASSERT_EQ(reporter.lines, std::vector<std::string>{"Team 2 succesfully updated!"});
    ASSERT_TRUE(view.commands.undo);
    if (c.nextSeason) playnextseason();
    const test::GameFiles newer = gamefiles();
    const std::string kept = backupfolder + "spring.tbf1.replaced.1";
    reporter.clear();
    view.yes = c.yes;
    commands.undoupdate();

    ASSERT_EQ(view.questions.size(), c.asks ? 1u : 0u);
    if (c.asks) {
        EXPECT_NE(view.questions[0].find("The league has changed since the update"),
                  std::string::npos)
            << view.questions[0];
        EXPECT_NE(view.questions[0].find(kept), std::string::npos) << view.questions[0];
    }
    EXPECT_TRUE(gamefiles() == (c.restored ? original : newer));
    EXPECT_EQ(test::fileexists(window.leagueBackupPath), !c.restored);
    EXPECT_EQ(view.commands.undo, !c.restored);
    EXPECT_EQ(reporter.lines, c.restored ? std::vector<std::string>{undoneline(undotarget(window))}
                                         : std::vector<std::string>{});
    const bool keeps = c.nextSeason && c.yes;
    EXPECT_EQ(test::readfile(kept), keeps ? newer.league : "<missing>");
    EXPECT_EQ(test::readfile(backupfolder + "spring.tbf2.replaced.1"),
              keeps ? newer.player : "<missing>");
    ASSERT_EQ(reporter.boxes.size(), keeps ? 1u : 0u) << ::testing::PrintToString(reporter.boxes);
    if (keeps) {
        EXPECT_NE(reporter.boxes[0].find(backupfolder + "spring.tbf2.replaced.1"),
                  std::string::npos)
            << reporter.boxes[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoAsksFirst, ::testing::ValuesIn(kUndoCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dp
