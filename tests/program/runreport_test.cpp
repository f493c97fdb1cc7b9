// SPDX-License-Identifier: GPL-3.0-or-later
// The report of an update run: the moves it tells by player name, and the whole report in its
// three formats, over a run's outcome made by hand (the run's own checks are the update run's
// tests; depthpost-cli's tests run the report over real files).
#include "program/runreport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/runlines.h"

namespace dp {
namespace {

using Lines = std::vector<std::string>;

// A league of four teams, named "Team N", whose team 2 holds players 201..205 in slots 1..5
// ("Last20N, First"), and player 301 on team 3.
LeagueModel smallleague() {
    LeagueModel league;
    league.leagueName = "spring";
    league.leagueFilePath = "/nowhere/spring.lge";
    league.playerFilePath = "/nowhere/spring.pyr";
    league.leagueTitle = std::string("Spring League\0\0\0", 16);
    league.teamCount = 4;
    league.profile.recordSize = 63;
    for (int t = 1; t <= 4; ++t) {
        league.teamList.push_back("Team " + std::to_string(t));
        league.team(t).teamName = "Team " + std::to_string(t) + std::string(11, ' ');
    }
    const auto put = [&league](int t, int s, std::uint16_t id, const std::string& last) {
        RosterSlot& slot = league.slot(t, s);
        slot.playerId = id;
        slot.firstName = "First" + std::string(8, '\0');
        slot.lastName = last + std::string(13 - last.size(), '\0');
        slot.namePos = 1;
    };
    for (int s = 1; s <= 5; ++s) {
        put(2, s, static_cast<std::uint16_t>(200 + s), "Last20" + std::to_string(s));
    }
    put(3, 1, 301, "Ren\xe9_3");
    return league;
}

SlotChange moved(int slot, int from, int to) {
    return {slot, ChangeKind::player, 0, from, to, {}, {}};
}

TEST(RunReportMoves, EachPlayerIsToldByNameFromHisSlotToHisNewOne) {
    const LeagueModel league = smallleague();
    const PlayerCodeTable codes;
    struct Case {
        const char* what;
        std::vector<SlotChange> changes;
        Lines words;
    };
    const Case cases[] = {
        {"two players swap slots",
         {moved(1, 201, 202), moved(2, 202, 201)},
         {"Last202, First: slot 2 to slot 1", "Last201, First: slot 1 to slot 2"}},
        {"three players turn round",
         {moved(1, 201, 203), moved(2, 202, 201), moved(3, 203, 202)},
         {"Last203, First: slot 3 to slot 1", "Last201, First: slot 1 to slot 2",
          "Last202, First: slot 2 to slot 3"}},
        {"a player of another team comes in, one leaves, one slot is emptied",
         {moved(1, 201, 301), moved(4, 204, 0)},
         {"Ren\xe9_3, First: into slot 1 (new on the roster)",
          "Last201, First: off the roster (was in slot 1)",
          "Last204, First: off the roster (was in slot 4)"}},
        {"a player nobody knows fills an empty slot",
         {moved(6, 0, 999)},
         {"player 999: into slot 6 (new on the roster)"}},
        {"jerseys, positions and names by the slot's player",
         {{3, ChangeKind::jersey, 203, 3, 88, {}, {}},
          {4, ChangeKind::position, 204, 0, 0, "QB", "RB"},
          {5, ChangeKind::name, 205, 0, 0, "Last205, First", "Newname, First"}},
         {"Last203, First: jersey 3 to 88", "Last204, First: position QB to RB",
          "Last205, First: name to Newname, First"}},
        {"a move and a jersey in one slot: the move first",
         {moved(1, 201, 202), {1, ChangeKind::jersey, 202, 1, 2, {}, {}}, moved(2, 202, 201)},
         {"Last202, First: slot 2 to slot 1", "Last202, First: jersey 1 to 2",
          "Last201, First: slot 1 to slot 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerNames names(league, codes);
        FileReport file;
        file.changes = c.changes;
        EXPECT_EQ(changewords(file, names), c.words);
    }
}

FileReport filereport(const char* name, int t, FileOutcome outcome, FileReason reason) {
    FileReport file;
    file.file = name;
    file.team = t;
    if (t <= 4) file.teamName = "Team " + std::to_string(t);
    file.outcome = outcome;
    file.reason = reason;
    return file;
}

// A run with a file of each kind: one applied, one refused for players that differ, one
// unreadable, one of no team; team 4 sent none.
ApplyResult mixedrun() {
    ApplyResult result;
    FileReport applied = filereport("spring.D02", 2, FileOutcome::applied, FileReason::updated);
    applied.changes = {moved(1, 201, 202), moved(2, 202, 201)};
    FileReport differs =
        filereport("spring.D03", 3, FileOutcome::refused, FileReason::playersDiffer);
    differs.unexpected = {205};
    differs.missing = {301};
    result.files = {filereport("SPRING.d01", 1, FileOutcome::skipped, FileReason::unreadable),
                    applied, differs,
                    filereport("spring.D09", 9, FileOutcome::skipped, FileReason::notATeam)};
    result.applied = 1;
    return result;
}

TEST(RunReport, TellsTheLeagueWhatTheRunDidTeamByTeam) {
    ProgramState state;
    state.league = smallleague();
    PlayerNames names(state.league, state.codes);
    const std::time_t when = 1800000000;
    const std::string text = runreport(state, mixedrun(), false, when, names, ReportFormat::text);
    const std::string title = "SPRING (Spring League), update run of " + localminute(when);
    EXPECT_EQ(text, title + "\n" + std::string(title.size(), '=') +
                        "\n"
                        "\n"
                        "1 updated, 1 refused, 1 not updated, 1 of 4 teams sent no file, 1 file "
                        "passed over.\n"
                        "\n"
                        "Updated\n"
                        "-------\n"
                        "\n"
                        "Team 2 (team 2, spring.D02)\n"
                        "  - Last202, First: slot 2 to slot 1\n"
                        "  - Last201, First: slot 1 to slot 2\n"
                        "\n"
                        "Refused\n"
                        "-------\n"
                        "\n"
                        "Team 3 (team 3, spring.D03)\n"
                        "  - Why: The players in the file are not the team's players in the "
                        "league (a trade or signing the owner's copy of the league does not have "
                        "yet).\n"
                        "  - In the file, not on the team's roster: Last205, First (player 205)\n"
                        "  - On the team's roster, not in the file: Ren\xc3\xa9_3, First (player "
                        "301)\n"
                        "  - Tell the owner: Get the current league, set the roster in it and "
                        "make the file again.\n"
                        "\n"
                        "Not updated\n"
                        "-----------\n"
                        "\n"
                        "Team 1 (team 1, SPRING.d01)\n"
                        "  - Why: The file could not be read.\n"
                        "  - Tell the owner: Send the file again.\n"
                        "\n"
                        "No file\n"
                        "-------\n"
                        "\n"
                        "Team 4 (team 4).\n"
                        "\n"
                        "Passed over\n"
                        "-----------\n"
                        "\n"
                        "spring.D09\n"
                        "  - Why: The league has no team 9.\n");

    // Markdown and BBCode: the same parts in their markup, a name's markup characters taken
    // literally in Markdown; a dry run's words say what would be.
    const std::string markdown =
        runreport(state, mixedrun(), true, when, names, ReportFormat::markdown);
    EXPECT_EQ(markdown.rfind("# SPRING (Spring League), preview of the update run of ", 0), 0u)
        << markdown;
    for (const char* part :
         {"\nA preview: nothing was written.\n", "\n## Would be updated\n",
          "\n### Team 2 (team 2, spring.D02)\n\n- Last202, First: slot 2 to slot 1\n",
          "- **Why:** The file could not be read.\n", "Ren\xc3\xa9\\_3, First (player 301)",
          "\n## Would be passed over\n"}) {
        EXPECT_NE(markdown.find(part), std::string::npos) << part << "\n" << markdown;
    }
    const std::string bbcode =
        runreport(state, mixedrun(), false, when, names, ReportFormat::bbcode);
    for (const char* part :
         {"\n[b][u]Refused[/u][/b]\n", "\n[b]Team 3 (team 3, spring.D03)[/b]\n[list]\n",
          "[*][b]Tell the owner:[/b] Get the current league", "Ren\xc3\xa9_3, First"}) {
        EXPECT_NE(bbcode.find(part), std::string::npos) << part << "\n" << bbcode;
    }
}

// The counts and the teams without a file take only the league's teams, and a team that sent
// two files is counted once among those that sent one.
TEST(RunReport, CountsTheFilesAndTheTeamsThatSentNone) {
    LeagueModel league = smallleague();
    league.teamCount = 8;  // the header declares teams the team list does not name
    ApplyResult result = mixedrun();
    result.files.push_back(result.files[1]);
    result.files.back().file = "SPRING.D02";
    const RunCounts counts = runcounts(league, result);
    EXPECT_EQ(counts.files, 5);
    EXPECT_EQ(counts.updated, 2);
    EXPECT_EQ(counts.refused, 1);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.passedOver, 1);
    EXPECT_EQ(counts.teams, 4);
    EXPECT_EQ(counts.noFile, 1);
    EXPECT_EQ(teamswithoutfile(league, result), std::vector<int>{4});
}

}  // namespace
}  // namespace dp
