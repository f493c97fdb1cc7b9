// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli run in-process with captured output: the owner's and the commissioner's roads
// end to end on builder-made leagues, byte for byte, and the usage errors.
#include "cli/cli.h"
#include "cli/clireporter.h"
#include "cli/consolestream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "io/filelock.h"
#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "support/bytejson.h"
#include "support/otherlock.h"
#include "support/scratch.h"
#include "updates/viewer.h"

namespace dp {
namespace {

using test::fileexists;
using test::readfile;

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

CliRun run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "depthpost-cli");
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::runcli(arguments, out, err);
    return {code, out.str(), err.str()};
}

std::vector<std::string> splitlines(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
}

// The document depthpost-cli printed, its strings as bytes (see test::parsebytejson): the game's
// and the system's bytes are one character (U+0000..U+00FF) per byte in these tests.
nlohmann::json parsejson(const std::string& text) {
    std::string error;
    auto document = test::parsebytejson(text, "the output", error);
    EXPECT_TRUE(document.has_value()) << error << "\n" << text;
    return document.value_or(nlohmann::json::object());
}

std::string bytes(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : "(not a string: " + value.dump() + ")";
}

int number(const nlohmann::json& value) {
    EXPECT_TRUE(value.is_number_integer()) << value.dump();
    return value.is_number_integer() ? value.get<int>() : -1;
}

std::vector<std::string> strings(const nlohmann::json& array) {
    std::vector<std::string> out;
    for (const nlohmann::json& item : array) out.push_back(bytes(item));
    return out;
}

std::vector<int> numbers(const nlohmann::json& array) {
    std::vector<int> out;
    for (const nlohmann::json& item : array) out.push_back(number(item));
    return out;
}

class CliTest : public ::testing::Test {
  protected:
    // The commissioner's league and the owner's copy of it, in which the owner of team 2 has
    // swapped his first two players, given slot 3 another jersey, renamed the player of slot 5
    // and moved the player of slot 6 to safety.
    void SetUp() override {
        std::filesystem::create_directories(scratch.file("owner"));
        std::filesystem::create_directories(scratch.file("commish"));
        std::filesystem::create_directories(scratch.file("mail"));
        test::TestLeague league = test::standardleague(3, 4, 40);
        commish = league.write(scratch.file("commish/"), "spring");
        test::TestTeam& team = league.teams[1];
        std::swap(team.ids[0], team.ids[1]);
        std::swap(team.jerseys[0], team.jerseys[1]);
        team.jerseys[2] = 88;
        for (test::TestPlayer& player : league.players) {
            if (player.id == team.ids[4]) player.last = "Owner";
            if (player.id == team.ids[5]) player.position = 12;
        }
        owner = league.write(scratch.file("owner/"), "spring");
        mail = scratch.file("mail/");
        backups = scratch.file("backups/");
        commishLeague = readfile(commish);
        commishPlayers = readfile(playerfile(commish));
    }

    static std::string playerfile(const std::string& leaguePath) {
        return leaguePath.substr(0, leaguePath.size() - 4) + ".pyr";
    }

    test::ScratchFolder scratch;
    std::string owner;
    std::string commish;
    std::string mail;
    std::string backups;
    std::string commishLeague;
    std::string commishPlayers;
};

TEST_F(CliTest, OwnerCreatesCommissionerAppliesViewsAndUndoes) {
    const CliRun created = run({"create", owner, "--team", "2", "--out", mail});
    EXPECT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(created.out, "DepthPost file created for Team 2           \n");
    // The box names the file as written, so that the owner finds the file it names.
    EXPECT_EQ(created.err, "Finished:   DepthPost file created. Please send " + mail +
                               "spring.D02 to your league commissioner.\n");
    ASSERT_EQ(readfile(mail + "spring.D02").size(), 1890u);

    const CliRun scanned = run({"scan", commish, "--in", mail});
    EXPECT_EQ(scanned.code, 0);
    EXPECT_EQ(scanned.out, "Files from 1 of 4 teams in " + mail +
                               ":\n"
                               "   2  Team 2             spring.D02\n"
                               "No file from 3 teams:\n"
                               "   1  Team 1\n"
                               "   3  Team 3\n"
                               "   4  Team 4\n");

    const CliRun viewed = run({"view", commish, "--team", "2", "--in", mail});
    EXPECT_EQ(viewed.code, 0) << viewed.err;
    std::istringstream lines(viewed.out);
    std::string line;
    std::vector<std::string> shown;
    while (std::getline(lines, line)) shown.push_back(line);
    ASSERT_EQ(shown.size(), 41u) << "the heading and the 40 players";
    EXPECT_EQ(shown[0], kViewerHeading);
    EXPECT_EQ(shown[1], "141      Last2_2, First2_2             2 HB  A");
    EXPECT_EQ(shown[2], "140      Last2_1, First2_1             1 FB  A");
    EXPECT_EQ(shown[3], "142      Last2_3, First2_3            88 TE  A");
    EXPECT_EQ(shown[5], "144      Owner, First2_5               5  C  A");
    EXPECT_EQ(shown[6], "145      Last2_6, First2_6             6  S  A");

    const CliRun dry = run({"apply", commish, "--in", mail, "--backup-dir", backups, "--dry-run"});
    EXPECT_EQ(dry.code, 0) << dry.err;
    // The window's preview, line for line.
    EXPECT_EQ(dry.out,
              "Team 2 would be updated.\n"
              "  slot 1: player 140 (Last2_1, First2_1) -> 141 (Last2_2, First2_2)\n"
              "  slot 1: jersey 1 -> 2\n"
              "  slot 2: player 141 (Last2_2, First2_2) -> 140 (Last2_1, First2_1)\n"
              "  slot 2: jersey 2 -> 1\n"
              "  slot 3: jersey 3 -> 88\n"
              "  slot 5: player 144 name Last2_5, First2_5 -> Owner, First2_5\n"
              "  slot 6: player 145 (Last2_6, First2_6) position G -> S\n"
              "No file from: Team 1 (team 1), Team 3 (team 3), Team 4 (team 4).\n"
              "In all: 1 would be updated, 0 would not, 3 of 4 teams sent no file.\n");
    EXPECT_EQ(dry.err, "DepthPost: dry run, nothing was written.\n");
    EXPECT_TRUE(readfile(commish) == commishLeague);
    EXPECT_FALSE(fileexists(backups)) << "a dry run creates nothing";

    const CliRun applied = run({"apply", commish, "--in", mail, "--backup-dir", backups});
    EXPECT_EQ(applied.code, 0) << applied.err;
    EXPECT_EQ(applied.out, "Team 2 succesfully updated!\n");
    EXPECT_EQ(applied.err, "");
    EXPECT_TRUE(readfile(commish) == readfile(owner)) << "the owner's roster, byte for byte";
    EXPECT_TRUE(readfile(playerfile(commish)) == readfile(playerfile(owner)));
    EXPECT_TRUE(readfile(backups + "spring.tbf1") == commishLeague);
    EXPECT_TRUE(readfile(backups + "spring.tbf2") == commishPlayers);

    // The same league named another way (relative to the current folder) is the same league.
    const std::string here = io::currentfolder();
    ASSERT_TRUE(io::setcurrentfolder(mail));
    const CliRun undone = run({"undo", "../commish/spring.lge", "--backup-dir", backups});
    ASSERT_TRUE(io::setcurrentfolder(here));
    EXPECT_EQ(undone.code, 0) << undone.err;
    EXPECT_EQ(undone.out,
              "SPRING undone: the league file and the player file are back as they were before "
              "the last update run.\n");
    EXPECT_EQ(undone.err, "");
    EXPECT_TRUE(readfile(commish) == commishLeague);
    EXPECT_TRUE(readfile(playerfile(commish)) == commishPlayers);
    EXPECT_FALSE(fileexists(backups + "spring.tbf1"));
    EXPECT_FALSE(fileexists(backups + "spring.tbf2"));
}

#ifdef _WIN32
// Windows takes a path in many spellings: an undo given the league otherwise than its update
// run was (another letter case, the \\?\ form, under Wine the Z: drive's path of a drive's
// folder) undoes that run; a league named with a trailing dot, which Windows drops, is the
// league; and a folder relative to a drive's current folder is reported by its full path.
TEST_F(CliTest, OneLeagueHoweverWindowsSpellsIt) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    std::vector<std::string> spellings = {io::asciiuppercase(commish), "\\\\?\\" + commish};
    if (const std::string z = test::winezpath(commish); !z.empty()) spellings.push_back(z);
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        const CliRun applied = run({"apply", commish, "--in", mail, "--backup-dir", backups});
        ASSERT_EQ(applied.code, 0) << applied.err;
        const CliRun undone = run({"undo", spelling, "--backup-dir", backups});
        EXPECT_EQ(undone.code, 0) << undone.err;
        EXPECT_TRUE(readfile(commish) == commishLeague);
    }
    const CliRun info = run({"info", commish + "."});
    EXPECT_EQ(info.code, 0) << info.err;

    const std::string here = io::currentfolder();
    ASSERT_TRUE(io::setcurrentfolder(scratch.path()));
    const CliRun created =
        run({"create", owner, "--team", "2", "--out", scratch.path().substr(0, 2) + "mail"});
    ASSERT_TRUE(io::setcurrentfolder(here));
    EXPECT_EQ(created.code, 0) << created.err;
    EXPECT_EQ(created.err, "Finished:   DepthPost file created. Please send " + mail +
                               "spring.D02 to your league commissioner.\n");
}
#endif

TEST_F(CliTest, OptionsTurnOffVerificationNamesAndPositions) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    const CliRun applied = run({"apply", commish, "--in", mail, "--backup-dir", backups,
                                "--no-name-changes", "--no-position-changes"});
    EXPECT_EQ(applied.out, "Team 2 succesfully updated!\n");
    EXPECT_TRUE(readfile(commish) == readfile(owner));
    EXPECT_TRUE(readfile(playerfile(commish)) == commishPlayers);

    // An owner's file of another league's team 1 (other players, other key): refused unless
    // verification is off.
    test::TestLeague other = test::standardleague(3, 4, 40);
    other.teams[0].ids[0] = 3000;
    other.teams[0].key = 99;
    other.players.push_back({3000, 1, "Stranger", "Danger"});
    const std::string otherLeague = other.write(scratch.file("owner/"), "spring");
    ASSERT_EQ(run({"create", otherLeague, "--team", "1", "--out", mail}).code, 0);
    const std::string before = readfile(commish);
    const CliRun refused = run({"apply", commish, "--in", mail, "--backup-dir", backups});
    EXPECT_EQ(refused.code, 0);
    // The refusal's two reasons (their words are the refusal tests') between team 1's lines
    // and team 2's.
    const std::vector<std::string> lines = splitlines(refused.out);
    ASSERT_EQ(lines.size(), 5u) << refused.out;
    EXPECT_EQ(lines[0], "Team 1 players on depthpost roster differ from league file!");
    EXPECT_EQ(lines[1], "Team 1 was not updated!");
    EXPECT_EQ(lines[2].substr(0, 2), "  ");
    EXPECT_EQ(lines[3].substr(0, 2), "  ");
    EXPECT_EQ(lines[4], "Team 2 succesfully updated!");
    const CliRun forced =
        run({"apply", commish, "--in", mail, "--backup-dir", backups, "--no-verify"});
    EXPECT_EQ(forced.out, "Team 1 succesfully updated!\nTeam 2 succesfully updated!\n");
    EXPECT_TRUE(readfile(commish) != before);
}

TEST_F(CliTest, FileFaultsExitWithOneAndNameTheFile) {
    const CliRun noBackups = run({"undo", commish, "--backup-dir", backups});
    EXPECT_EQ(noBackups.code, 1);
    EXPECT_EQ(noBackups.out, "");
    EXPECT_EQ(noBackups.err,
              "DepthPost: There is nothing to undo: " + backups.substr(0, backups.size() - 1) +
                  " holds no backups of " + commish + ".\n");

    const CliRun noFile = run({"view", commish, "--team", "3", "--in", mail});
    EXPECT_EQ(noFile.code, 1);
    EXPECT_EQ(noFile.out, "");
    EXPECT_EQ(noFile.err.rfind("DepthPost: " + mail + "spring.D03: cannot open: ", 0), 0u)
        << noFile.err;

    const CliRun noFolder = run({"create", owner, "--team", "1", "--out", scratch.file("nowhere")});
    EXPECT_EQ(noFolder.code, 1);
    EXPECT_EQ(noFolder.out, "");
    EXPECT_NE(
        noFolder.err.find(io::withseparator(scratch.file("nowhere")) + "spring.D01: cannot create"),
        std::string::npos)
        << noFolder.err;

    const CliRun noLeague = run({"scan", scratch.file("missing.lge")});
    EXPECT_EQ(noLeague.code, 1);
}

// Opening the league reports as the window does, each box as its title, ": " and its text.
TEST_F(CliTest, LeagueFaultsAreTheWindowsBoxes) {
    test::writefile(scratch.file("bad.lge"), "XXXX" + std::string(100, '\0'));
    test::TestLeague damaged = test::standardleague(3, 2, 10);
    damaged.teams[0].ids[0] = 5000;  // beyond the player file's records
    const std::string unused = damaged.write(scratch.file("commish/"), "damaged");
    struct Case {
        std::string league;
        int code;
        std::string errStart;  // stderr starts with this
        std::string errHolds;  // and holds this
    };
    const Case cases[] = {
        {scratch.file("missing.lge"), 1, "DepthPost: " + scratch.file("missing.lge") + ":",
         "cannot open"},
        {scratch.file("bad.lge"), 2, "Error: This does not appear to be a valid league file.",
         "1482184792\n"},
        {unused, 0, "DepthPost: " + unused + "\n\nThese parts of the league were not used:\n",
         "player 5000"},
    };
    for (const Case& c : cases) {
        const CliRun result = run({"scan", c.league, "--in", mail});
        EXPECT_EQ(result.code, c.code) << c.league;
        EXPECT_EQ(result.err.rfind(c.errStart, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.errHolds), std::string::npos) << result.err;
    }
}

TEST_F(CliTest, BadUsageExitsWithTwo) {
    test::writefile(scratch.file("bad.lge"), "PK\x03\x04 not a league");
    const std::vector<std::vector<std::string>> cases = {
        {"create", owner},
        {"create", owner, "--team", "5"},
        {"create", owner, "--team", "0"},
        {"view", commish, "--team", "x"},
        {"apply"},
        {"apply", commish, "--frobnicate"},
        {"undo", commish, "extra"},
        {"scan", scratch.file("bad.lge")},
        // An empty folder (an unset variable in a script) is not taken for the root folder.
        {"apply", commish, "--in="},
        {"undo", commish, "--backup-dir", ""},
        {"create", owner, "--team", "1", "--out", ""},
    };
    for (const auto& arguments : cases) {
        const CliRun result = run(arguments);
        EXPECT_EQ(result.code, 2) << arguments.size() << " " << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(run({"scan", scratch.file("bad.lge")}).err,
              "Error: This does not appear to be a valid league file. 67324752\n");
    EXPECT_EQ(run({"create", owner, "--team", "5"}).err,
              "depthpost-cli: --team must be a team of the league: 1 to 4\n");
    EXPECT_FALSE(fileexists(mail + "spring.D05"));
    EXPECT_EQ(run({"apply", commish, "--backup-dir="}).err,
              "depthpost-cli: --backup-dir needs a folder\n");
}

// sample's --name makes two file names: a name that cannot be one on this platform is refused
// before anything is written, one that can is made.
TEST_F(CliTest, SampleTakesOnlyNamesThePlatformCanKeep) {
    struct Case {
        const char* name;
        bool linux;
        bool windows;
    };
    const Case cases[] = {
        {"spring", true, true},  {"a/b", false, false},        {"what?", true, false},
        {"a:b", true, false},    {"con", true, false},         {"a\\b", true, false},
        {"CONIN$", true, false}, {"COM\xC2\xB9", true, false},
    };
#ifdef _WIN32
    constexpr bool onwindows = true;
#else
    constexpr bool onwindows = false;
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = scratch.file("samples");
        const CliRun made = run({"sample", folder, "--name", c.name});
        const bool accepted = onwindows ? c.windows : c.linux;
        EXPECT_EQ(made.code, accepted ? 0 : 2) << made.err;
        if (!accepted) {
            EXPECT_EQ(made.err, "depthpost-cli: --name must be a plain file name\n");
        }
        EXPECT_EQ(fileexists(io::withseparator(folder) + c.name + ".lge"), accepted);
    }
}

// A refused file's lines and JSON say which players differ, or which copy of the league or
// which team the file was made from. The reasons' words are the refusal's (its tests check
// them); here: the CLI prints every reason after the file's two lines, the JSON tells the same
// lines, and the ids, key byte or team behind them.
TEST_F(CliTest, RefusedFilesSayWhy) {
    test::TestLeague league = test::standardleague(3, 4, 40);
    league.players.push_back({900, 4, "Ren\xe9", "Agent"});  // on no roster
    league.teams[3].ids[40] = league.teams[3].ids[0];        // team 4 holds player 220 twice
    commish = league.write(scratch.file("commish/"), "spring");
    const std::string before = readfile(commish);
    const std::string dryLine = "DepthPost: dry run, nothing was written.\n";
    struct Case {
        const char* what;
        std::function<void(test::TestLeague&)> copy;  // the owner's copy of the league
        int team;                                     // the team whose file he makes
        int sentAs;                                   // the team its name says
        std::size_t reasons;                          // the lines after " was not updated!"
        bool listsPlayers;                            // the reasons name the differing players
        std::optional<int> madeWithKey;
        std::optional<int> belongsToTeam;
        std::vector<int> missing;
        std::vector<int> unexpected;
    };
    const Case cases[] = {
        {"two players swapped out: a trade the owner has not seen yet",
         [](test::TestLeague& copy) {
             copy.teams[1].ids[2] = 104;
             copy.teams[1].ids[6] = 900;
         },
         2,
         2,
         4,
         true,
         std::nullopt,
         std::nullopt,
         {142, 146},
         {104, 900}},
        {"a roster with one player twice, the file with him once",
         [](test::TestLeague& copy) { copy.teams[3].ids[40] = 0; },
         4,
         4,
         1,
         true,
         std::nullopt,
         std::nullopt,
         {220},
         {}},
        {"an empty slot in the file only",
         [](test::TestLeague& copy) { copy.teams[1].ids[39] = 0; },
         2,
         2,
         1,
         true,
         std::nullopt,
         std::nullopt,
         {179},
         {}},
        {"a copy of the league whose key byte for the team differs",
         [](test::TestLeague& copy) { copy.teams[1].key = 99; },
         2,
         2,
         2,
         false,
         99,
         std::nullopt,
         {},
         {}},
        {"team 3's file renamed to team 2's",
         [](test::TestLeague&) {},
         3,
         2,
         1,
         false,
         std::nullopt,
         3,
         {},
         {}},
        {"another league: other players",
         [](test::TestLeague& copy) {
             for (test::TestTeam& team : copy.teams) {
                 for (std::uint16_t& id : team.ids) id = id == 0 ? 0 : id + 2000;
             }
             for (test::TestPlayer& player : copy.players) player.id += 2000;
         },
         2,
         2,
         2,
         false,
         std::nullopt,
         std::nullopt,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mail);
        std::filesystem::create_directories(mail);
        test::TestLeague copy = league;
        c.copy(copy);
        const std::string copyPath = copy.write(scratch.file("owner/"), "spring");
        ASSERT_EQ(run({"create", copyPath, "--team", std::to_string(c.team), "--out", mail}).code,
                  0);
        if (c.team != c.sentAs) {
            std::filesystem::rename(mail + "spring.D0" + std::to_string(c.team),
                                    mail + "spring.D0" + std::to_string(c.sentAs));
        }

        const CliRun dry = run({"apply", commish, "--in", mail, "--dry-run"});
        EXPECT_EQ(dry.code, 0);
        EXPECT_EQ(dry.err, dryLine);
        const std::string team = "Team " + std::to_string(c.sentAs);
        std::vector<std::string> lines = splitlines(dry.out);
        // The file's lines, then the teams without a file and the counts.
        ASSERT_EQ(lines.size(), 4 + c.reasons) << dry.out;
        EXPECT_EQ(lines.back(),
                  "In all: 0 would be updated, 1 would not, 3 of 4 teams sent no file.");
        lines.resize(2 + c.reasons);
        EXPECT_EQ(lines[0], team + " players on depthpost roster differ from league file!");
        EXPECT_EQ(lines[1], team + " would not be updated.");
        for (std::size_t i = 2; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].substr(0, 2), "  ") << "a reason begins with two blanks";
        }
        if (c.unexpected == std::vector<int>{104, 900}) {
            // A player's name reaches the output as the player file's bytes.
            EXPECT_NE(dry.out.find("Agent, Ren\xe9"), std::string::npos) << dry.out;
        }

        const CliRun json = run({"apply", commish, "--in", mail, "--dry-run", "--json"});
        EXPECT_EQ(json.code, 0);
        EXPECT_EQ(json.err, dryLine);
        nlohmann::json document = parsejson(json.out);
        ASSERT_EQ(document["files"].size(), 1);
        nlohmann::json file = document["files"][0];
        EXPECT_EQ(bytes(file["outcome"]), "refused");
        EXPECT_EQ(strings(file["reasons"]), lines);
        // The reason's code, and its words and advice beside it.
        const char* reason = c.belongsToTeam  ? "wrong-team"
                             : c.madeWithKey  ? "other-copy"
                             : c.listsPlayers ? "players-differ"
                                              : "other-league";
        EXPECT_EQ(bytes(file["reason"]), reason);
        EXPECT_FALSE(bytes(file["why"]).empty());
        EXPECT_FALSE(bytes(file["tellOwner"]).empty());
        if (c.madeWithKey) {
            EXPECT_EQ(number(file["madeWithKey"]), *c.madeWithKey);
        } else {
            EXPECT_TRUE(file["madeWithKey"].is_null());
        }
        if (c.belongsToTeam) {
            EXPECT_EQ(number(file["belongsToTeam"]), *c.belongsToTeam);
        } else {
            EXPECT_TRUE(file["belongsToTeam"].is_null());
        }
        if (c.listsPlayers) {
            EXPECT_EQ(numbers(file["missing"]), c.missing);
            EXPECT_EQ(numbers(file["unexpected"]), c.unexpected);
            // The same ids with their names, from the rosters or else the player file.
            std::vector<int> named;
            for (const nlohmann::json& player : file["unexpectedPlayers"]) {
                named.push_back(number(player["id"]));
                EXPECT_TRUE(player["name"].is_string()) << player.dump();
            }
            EXPECT_EQ(named, c.unexpected);
            if (c.unexpected == std::vector<int>{104, 900}) {
                EXPECT_EQ(bytes(file["unexpectedPlayers"][1]["name"]), "Agent, Ren\xe9");
            }
        }
        EXPECT_TRUE(readfile(commish) == before);
    }
}

// With --json one document tells each file's outcome, lines and changes, dry run or not;
// names are the game's bytes as Latin-1, written as UTF-8 with control characters escaped.
TEST_F(CliTest, JsonTellsEveryFileWithAndWithoutDryRun) {
    test::TestLeague copy = test::standardleague(3, 4, 40);
    copy.teams[1].jerseys[2] = 88;
    for (test::TestPlayer& player : copy.players) {
        if (player.id == 144)
            player.last =
                "Ren\xe9"
                "e\x01";
    }
    owner = copy.write(scratch.file("owner/"), "spring");
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    test::writefile(mail + "spring.D03", std::string(100, 'x'));
    test::writefile(mail + "spring.D09", std::string(1890, 'x'));  // not a team of 8
    const std::string sorry = "Sorry: spring.D03 does not appear to be a valid DepthPost file.\n";

    struct Case {
        bool dry;
        std::string err;
    };
    const Case cases[] = {{true, sorry + "DepthPost: dry run, nothing was written.\n"},
                          {false, sorry}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dry ? "dry run" : "real run");
        std::vector<std::string> arguments = {"apply",        commish, "--in",  mail,
                                              "--backup-dir", backups, "--json"};
        if (c.dry) arguments.push_back("--dry-run");
        const CliRun result = run(arguments);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(result.err, c.err);
        EXPECT_NE(result.out.find("Ren\xc3\xa9"
                                  "e\\u0001"),
                  std::string::npos)
            << result.out;
        nlohmann::json document = parsejson(result.out);
        EXPECT_EQ(number(document["schema"]), 2);
        EXPECT_EQ(bytes(document["leagueFile"]), commish);
        EXPECT_EQ(bytes(document["leagueName"]), "spring");
        EXPECT_EQ(bytes(document["inputFolder"]), mail);
        EXPECT_EQ(document["dryRun"], nlohmann::json(c.dry));
        EXPECT_TRUE(document["fault"].is_null());
        EXPECT_EQ(bytes(document["date"]).size(), std::string("2026-12-03T13:05:09Z").size());
        EXPECT_EQ(document["summary"], nlohmann::json({{"files", 3},
                                                       {"updated", 1},
                                                       {"refused", 1},
                                                       {"skipped", 0},
                                                       {"passedOver", 1},
                                                       {"teams", 4},
                                                       {"noFile", 2}}));
        ASSERT_EQ(document["noFileFrom"].size(), 2);
        EXPECT_EQ(number(document["noFileFrom"][1]["team"]), 4);
        EXPECT_EQ(bytes(document["noFileFrom"][1]["teamName"]), "Team 4");
        // A dry run's lines say what would be, as it prints them.
        const std::string updated =
            c.dry ? "Team 2 would be updated." : "Team 2 succesfully updated!";
        const std::string notUpdated =
            c.dry ? "Team 3 would not be updated." : "Team 3 was not updated!";
        if (c.dry) {
            EXPECT_TRUE(document["backups"].is_null());
            EXPECT_FALSE(fileexists(backups));
            EXPECT_TRUE(readfile(commish) == commishLeague);
        } else {
            EXPECT_EQ(bytes(document["backups"]["league"]), backups + "spring.tbf1");
            EXPECT_EQ(bytes(document["backups"]["player"]), backups + "spring.tbf2");
            EXPECT_TRUE(readfile(backups + "spring.tbf1") == commishLeague);
            EXPECT_TRUE(readfile(commish) == readfile(owner));
        }
        nlohmann::json files = document["files"];
        ASSERT_EQ(files.size(), 3);

        nlohmann::json applied = files[0];
        EXPECT_EQ(bytes(applied["file"]), "spring.D02");
        EXPECT_EQ(number(applied["team"]), 2);
        EXPECT_EQ(bytes(applied["teamName"]), "Team 2");
        EXPECT_EQ(bytes(applied["outcome"]), "applied");
        EXPECT_EQ(strings(applied["reasons"]), std::vector<std::string>{updated});
        EXPECT_EQ(bytes(applied["reason"]), "updated");
        EXPECT_TRUE(applied["tellOwner"].is_null());
        EXPECT_EQ(applied["missing"], nlohmann::json::array());
        EXPECT_TRUE(applied["madeWithKey"].is_null());
        nlohmann::json changes = applied["changes"];
        ASSERT_EQ(changes.size(), 2);
        EXPECT_EQ(number(changes[0]["slot"]), 3);
        EXPECT_EQ(bytes(changes[0]["kind"]), "jersey");
        EXPECT_EQ(number(changes[0]["from"]), 3);
        EXPECT_EQ(number(changes[0]["to"]), 88);
        EXPECT_EQ(number(changes[0]["player"]), 142);
        EXPECT_EQ(bytes(changes[0]["playerName"]), "Last2_3, First2_3");
        EXPECT_EQ(number(changes[1]["slot"]), 5);
        EXPECT_EQ(bytes(changes[1]["kind"]), "name");
        EXPECT_EQ(number(changes[1]["player"]), 144);
        EXPECT_EQ(bytes(changes[1]["playerName"]), "Last2_5, First2_5");
        EXPECT_EQ(bytes(changes[1]["from"]), "Last2_5, First2_5");
        EXPECT_EQ(bytes(changes[1]["to"]),
                  "Ren\xe9"
                  "e\x01, First2_5");

        nlohmann::json refused = files[1];
        EXPECT_EQ(bytes(refused["file"]), "spring.D03");
        EXPECT_EQ(bytes(refused["outcome"]), "refused");
        EXPECT_EQ(strings(refused["reasons"]),
                  (std::vector<std::string>{"Team 3 depthpost file does not appear to be valid!",
                                            notUpdated}));
        EXPECT_EQ(bytes(refused["reason"]), "wrong-length");
        EXPECT_EQ(refused["changes"], nlohmann::json::array());

        nlohmann::json skipped = files[2];
        EXPECT_EQ(bytes(skipped["file"]), "spring.D09");
        EXPECT_EQ(number(skipped["team"]), 9);
        EXPECT_TRUE(skipped["teamName"].is_null());
        EXPECT_EQ(bytes(skipped["outcome"]), "skipped");
        EXPECT_EQ(bytes(skipped["reason"]), "not-a-team");
        EXPECT_EQ(skipped["reasons"], nlohmann::json::array());

        test::writefile(commish, commishLeague);
        test::writefile(playerfile(commish), commishPlayers);
    }
}

// --strict: the exit status alone tells a script whether every update file found went in; the
// run itself (and its lines) stay as without it.
TEST_F(CliTest, StrictTellsFromTheExitStatusWhetherEveryFileWentIn) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    const std::string good = readfile(mail + "spring.D02");
    const std::string none =
        "No DepthPost files of the league SPRING (spring.D01, spring.D02, "
        "...) are in " +
        mail + ".\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // name, bytes
        int code;
    };
    const Case cases[] = {
        {"no file: the window's line, and 3", {}, 3},
        {"every file applied", {{"spring.D02", good}}, 0},
        {"a file refused", {{"spring.D02", good}, {"spring.D03", std::string(100, 'x')}}, 3},
        {"a file of no team of the league", {{"spring.D02", good}, {"spring.D09", good}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mail);
        std::filesystem::create_directories(mail);
        for (const auto& [name, bytes] : c.files) test::writefile(mail + name, bytes);
        for (const bool dry : {true, false}) {
            SCOPED_TRACE(dry ? "dry run" : "real run");
            std::vector<std::string> arguments{"apply", commish,        "--in",
                                               mail,    "--backup-dir", backups};
            if (dry) arguments.push_back("--dry-run");
            arguments.push_back("--strict");
            const CliRun strict = run(arguments);
            EXPECT_EQ(strict.code, c.code) << strict.out << strict.err;
            if (c.files.empty()) {
                EXPECT_EQ(strict.out, none);
            }
            test::writefile(commish, commishLeague);
            test::writefile(playerfile(commish), commishPlayers);
            arguments.pop_back();
            const CliRun plain = run(arguments);
            EXPECT_EQ(plain.code, 0) << "only --strict tells by its exit status";
            EXPECT_EQ(plain.out, strict.out);
            test::writefile(commish, commishLeague);
            test::writefile(playerfile(commish), commishPlayers);
        }
    }
}

// report: the dry run's report for the league, in each format, writing nothing; apply --report
// writes the real run's beside its lines, in the format its file's name asks for.
TEST_F(CliTest, ReportTellsTheLeagueWhatTheRunDoes) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    test::writefile(mail + "spring.D03", std::string(100, 'x'));
    const CliRun text = run({"report", commish, "--in", mail, "--backup-dir", backups});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.err, "") << "the invalid file's box is in the report";
    EXPECT_EQ(text.out.rfind("SPRING (Test League), preview of the update run of ", 0), 0u)
        << text.out;
    for (const char* part : {
             "\nWould be updated\n",
             "\nTeam 2 (team 2, spring.D02)\n",
             "  - Last2_2, First2_2: slot 2 to slot 1\n",
             "  - Last2_1, First2_1: slot 1 to slot 2\n",
             "  - Last2_3, First2_3: jersey 3 to 88\n",
             "  - Last2_5, First2_5: name to Owner, First2_5\n",
             "  - Last2_6, First2_6: position G to S\n",
             "\nWould be refused\n",
             "\nTeam 3 (team 3, spring.D03)\n  - Why: The file is not a whole DepthPost file",
             "  - Tell the owner: Make the file again",
             "\nNo file\n",
             "\nTeam 1 (team 1), Team 4 (team 4).\n",
         }) {
        EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
    }
    EXPECT_TRUE(readfile(commish) == commishLeague);
    EXPECT_FALSE(fileexists(backups));

    const CliRun markdown =
        run({"report", commish, "--in", mail, "--backup-dir", backups, "--format", "markdown"});
    EXPECT_EQ(markdown.out.rfind("# SPRING (Test League), preview", 0), 0u) << markdown.out;
    EXPECT_NE(markdown.out.find("- Last2\\_2, First2\\_2: slot 2 to slot 1\n"), std::string::npos)
        << markdown.out;
    const CliRun json =
        run({"report", commish, "--in", mail, "--backup-dir", backups, "--format", "json"});
    EXPECT_EQ(json.code, 0);
    const nlohmann::json document = parsejson(json.out);
    EXPECT_EQ(document["dryRun"], nlohmann::json(true));
    EXPECT_EQ(document["files"].size(), 2);
    EXPECT_EQ(run({"report", commish, "--in", mail, "--format", "xml"}).code, 2);

    // The real run's report beside its lines; its file named as the user gave it.
    const CliRun applied = run({"apply", commish, "--in", mail, "--backup-dir", backups, "--report",
                                scratch.file("week.md")});
    EXPECT_EQ(applied.code, 0) << applied.err;
    EXPECT_EQ(applied.out,
              "Team 2 succesfully updated!\n"
              "Team 3 depthpost file does not appear to be valid!\n"
              "Team 3 was not updated!\n");
    const std::string week = readfile(scratch.file("week.md"));
    EXPECT_EQ(week.rfind("# SPRING (Test League), update run of ", 0), 0u) << week;
    EXPECT_NE(week.find("\n## Updated\n"), std::string::npos) << week;
    EXPECT_NE(week.find("\n## Refused\n"), std::string::npos) << week;
    EXPECT_TRUE(readfile(commish) == readfile(owner));

    // A report that cannot be written: the run was done, its report was not, and the exit
    // status says so; an empty name is bad usage, and nothing runs.
    test::writefile(commish, commishLeague);
    test::writefile(playerfile(commish), commishPlayers);
    const std::string nowhere = scratch.file("nowhere/week.txt");
    const CliRun unwritten =
        run({"apply", commish, "--in", mail, "--backup-dir", backups, "--report", nowhere});
    EXPECT_EQ(unwritten.code, 1);
    EXPECT_NE(unwritten.err.find(nowhere), std::string::npos) << unwritten.err;
    EXPECT_NE(unwritten.err.find("The report was not written."), std::string::npos);
    EXPECT_TRUE(readfile(commish) == readfile(owner));
    test::writefile(commish, commishLeague);
    const CliRun empty =
        run({"apply", commish, "--in", mail, "--backup-dir", backups, "--report="});
    EXPECT_EQ(empty.code, 2);
    EXPECT_TRUE(readfile(commish) == commishLeague);
}

// scan: the league's teams with and without a file (numbers and names), the files passed over,
// and the same as JSON.
TEST_F(CliTest, ScanTellsTheWeeksStatus) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    std::filesystem::copy_file(mail + "spring.D02", mail + "spring.D04");
    std::filesystem::copy_file(mail + "spring.D02", mail + "spring.D13");  // not a team of 8
    const CliRun text = run({"scan", commish, "--in", mail});
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.out, "Files from 2 of 4 teams in " + mail +
                            ":\n"
                            "   2  Team 2             spring.D02\n"
                            "   4  Team 4             spring.D04\n"
                            "No file from 2 teams:\n"
                            "   1  Team 1\n"
                            "   3  Team 3\n"
                            "spring.D13 is passed over: the league has no team of that number.\n");
    const CliRun json = run({"scan", commish, "--in", mail, "--json"});
    EXPECT_EQ(json.code, 0);
    const nlohmann::json document = parsejson(json.out);
    EXPECT_EQ(number(document["schema"]), 2);
    EXPECT_EQ(number(document["withFile"]), 2);
    EXPECT_EQ(number(document["withoutFile"]), 2);
    EXPECT_EQ(strings(document["passedOver"]), std::vector<std::string>{"spring.D13"});
    ASSERT_EQ(document["teams"].size(), 4);
    EXPECT_EQ(bytes(document["teams"][3]["teamName"]), "Team 4");
    EXPECT_EQ(strings(document["teams"][3]["files"]), std::vector<std::string>{"spring.D04"});
    EXPECT_EQ(document["teams"][0]["files"], nlohmann::json::array());

    std::filesystem::remove(mail + "spring.D02");
    std::filesystem::remove(mail + "spring.D04");
    EXPECT_EQ(run({"scan", commish, "--in", mail}).out,
              "No DepthPost files of the league SPRING (spring.D01, spring.D02, ...) are in " +
                  mail +
                  ".\n"
                  "spring.D13 is passed over: the league has no team of that number.\n");
}

// info --json gives names as the names they are, without the zero bytes and blanks that pad
// them in the game's files.
TEST_F(CliTest, InfoJsonGivesNamesWithoutPadding) {
    const CliRun info = run({"info", commish, "--json"});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.out.find("\\u0000"), std::string::npos);
    const nlohmann::json document = parsejson(info.out);
    EXPECT_EQ(number(document["schema"]), 2);
    EXPECT_EQ(bytes(document["leagueTitle"]), "Test League");
    const nlohmann::json& team = document["teams"][1];
    EXPECT_EQ(bytes(team["teamName"]), "Team 2");
    EXPECT_EQ(bytes(team["slots"][0]["firstName"]), "First2_1");
    EXPECT_EQ(bytes(team["slots"][0]["lastName"]), "Last2_1");
    EXPECT_EQ(bytes(team["slots"][62]["lastName"]), "") << "an empty slot";
}

}  // namespace
}  // namespace dp

namespace dp {
namespace {

// The game played on after the update: both files rewritten with the next season.
void playnextseason(const std::string& folder) {
    test::TestLeague next = test::standardleague(3, 4, 40);
    next.title = "Next Season";
    next.substitutionSeed = 99;
    next.write(folder, "spring");
}

TEST_F(CliTest, UndoOverANewerSeasonRefusesUnlessForcedAndThenKeepsTheNewerFiles) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    ASSERT_EQ(run({"apply", commish, "--in", mail, "--backup-dir", backups}).code, 0);
    playnextseason(scratch.file("commish/"));
    const std::string leagueNewer = readfile(commish);
    const std::string playerNewer = readfile(playerfile(commish));

    const CliRun refused = run({"undo", commish, "--backup-dir", backups});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("The league has changed since the update"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("give --force to undo the update anyway"), std::string::npos);
    EXPECT_EQ(readfile(commish), leagueNewer);
    EXPECT_EQ(readfile(playerfile(commish)), playerNewer);
    EXPECT_TRUE(fileexists(backups + "spring.tbf1"));
    EXPECT_FALSE(fileexists(backups + "spring.tbf1.replaced.1"));

    const CliRun forced = run({"undo", commish, "--backup-dir", backups, "--force"});
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_EQ(readfile(commish), commishLeague);
    EXPECT_EQ(readfile(playerfile(commish)), commishPlayers);
    EXPECT_EQ(readfile(backups + "spring.tbf1.replaced.1"), leagueNewer);
    EXPECT_EQ(readfile(backups + "spring.tbf2.replaced.1"), playerNewer);
    EXPECT_FALSE(fileexists(backups + "spring.tbf1"));
}

// A season: a run that changes the league, a second that changes nothing (F12 pressed again),
// and a week of games. The history keeps both runs with what they did; either can be reported
// again and undone, the league files as they are being kept first; refusals change nothing.
TEST_F(CliTest, EveryRunIsKeptAndAnyKeptRunCanBeReportedAndUndone) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    const CliRun first = run({"apply", commish, "--in", mail, "--backup-dir", backups, "--report",
                              scratch.file("first.txt")});
    ASSERT_EQ(first.code, 0) << first.err;
    const std::string afterFirst = readfile(commish) + readfile(playerfile(commish));
    ASSERT_EQ(run({"apply", commish, "--in", scratch.file("owner/"), "--backup-dir", backups}).code,
              0);
    playnextseason(scratch.file("commish/"));
    const std::string season = readfile(commish) + readfile(playerfile(commish));

    const CliRun listed = run({"history", commish, "--backup-dir", backups});
    ASSERT_EQ(listed.code, 0) << listed.err;
    const std::size_t second = listed.out.find("Run 2 ");
    const std::size_t firstRun = listed.out.find("Run 1 ");
    ASSERT_NE(second, std::string::npos) << listed.out;
    ASSERT_NE(firstRun, std::string::npos) << listed.out;
    EXPECT_LT(second, firstRun) << "newest first";
    EXPECT_NE(listed.out.find("1 updated, 0 refused, 0 skipped; league changed since"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("0 updated, 0 refused, 0 skipped"), std::string::npos);
    EXPECT_NE(listed.out.find("The run changed nothing in the league."), std::string::npos);

    const CliRun json = run({"history", commish, "--backup-dir", backups, "--json"});
    std::string error;
    const auto document = test::parsebytejson(json.out, "history --json", error);
    ASSERT_TRUE(document.has_value()) << error;
    ASSERT_EQ((*document)["runs"].size(), 2u);
    EXPECT_EQ((*document)["runs"][1]["run"], 1);
    EXPECT_EQ((*document)["runs"][1]["files"][0]["outcome"], "applied");
    EXPECT_EQ((*document)["runs"][0]["changedLeague"], false);

    // The first run's report made again is the report the run itself wrote (but for the minute
    // in its first line, which is the run's own start there and its end here).
    const CliRun report = run({"report", commish, "--backup-dir", backups, "--run", "1"});
    ASSERT_EQ(report.code, 0) << report.err;
    const auto belowheading = [](const std::string& text) { return text.substr(text.find('\n')); };
    EXPECT_EQ(belowheading(report.out), belowheading(readfile(scratch.file("first.txt"))));
    EXPECT_NE(report.out.find("SPRING"), std::string::npos) << report.out;

    // Refusals that change nothing: no such run, no --force, and a damaged entry.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
    } refusals[] = {
        {"a run the history does not keep", {"--run", "7"}, "run 7 is not in the history"},
        {"without --force", {"--run", "1"}, "give --force to put it back anyway"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> arguments{"undo", commish, "--backup-dir", backups};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        const CliRun refused = run(arguments);
        EXPECT_EQ(refused.code, 1);
        EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
        EXPECT_EQ(readfile(commish) + readfile(playerfile(commish)), season);
        EXPECT_FALSE(fileexists(backups + "spring.tbf1.replaced.1"));
    }
    const std::string entry = scratch.file("backups/spring.history/run-000001");
    const std::string good = readfile(entry);
    std::string damaged = good;
    damaged[damaged.size() - 10] = static_cast<char>(damaged[damaged.size() - 10] ^ 1);
    test::writefile(entry, damaged);
    const CliRun refused = run({"undo", commish, "--backup-dir", backups, "--run", "1", "--force"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find(entry), std::string::npos) << refused.err;
    EXPECT_EQ(readfile(commish) + readfile(playerfile(commish)), season);
    test::writefile(entry, good);

    // Run 2 is undone to the league as the first run left it; then run 1 to the league before
    // both. Each time the files as they were are kept.
    const CliRun undoSecond =
        run({"undo", commish, "--backup-dir", backups, "--run", "2", "--force"});
    ASSERT_EQ(undoSecond.code, 0) << undoSecond.err;
    EXPECT_NE(undoSecond.out.find("back as they were before update run 2."), std::string::npos);
    EXPECT_EQ(readfile(commish) + readfile(playerfile(commish)), afterFirst);
    EXPECT_EQ(
        readfile(backups + "spring.tbf1.replaced.1") + readfile(backups + "spring.tbf2.replaced.1"),
        season);
    ASSERT_EQ(run({"undo", commish, "--backup-dir", backups, "--run", "1", "--force"}).code, 0);
    EXPECT_EQ(readfile(commish), commishLeague);
    EXPECT_EQ(readfile(playerfile(commish)), commishPlayers);
    EXPECT_EQ(
        readfile(backups + "spring.tbf1.replaced.2") + readfile(backups + "spring.tbf2.replaced.2"),
        afterFirst);
    // The history still keeps both runs, and the plain undo has nothing left to undo.
    EXPECT_EQ(test::historyentries(backups, "spring"),
              (std::vector<std::string>{"run-000001", "run-000002"}));
    EXPECT_EQ(run({"undo", commish, "--backup-dir", backups}).code, 1);
}

// The runs kept: --keep N keeps the newest N, the oldest going first.
TEST_F(CliTest, KeepPrunesTheOldestRuns) {
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(
            run({"apply", commish, "--in", mail, "--backup-dir", backups, "--keep", "2"}).code, 0);
    }
    EXPECT_EQ(test::historyentries(backups, "spring"),
              (std::vector<std::string>{"run-000003", "run-000004"}));
    for (const char* bad : {"0", "10000", "two"}) {
        EXPECT_EQ(
            run({"apply", commish, "--in", mail, "--backup-dir", backups, "--keep", bad}).code, 2)
            << bad;
    }
}

// File names are bytes: a league folder and a backup folder whose names are not UTF-8 are
// used exactly as given.
TEST_F(CliTest, NamesThatAreNotUtf8AreTakenByteForByte) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names files in UTF-16: a name that is not UTF-8 cannot be given there";
#endif
    const std::string folder = scratch.file("lg\xe9/");
    std::filesystem::create_directories(folder);
    const std::string league = test::standardleague(3, 4, 40).write(folder, "sp\xfcing");
    const std::string bk = scratch.file("bk\xe9");
    const CliRun applied = run({"apply", league, "--in", mail, "--backup-dir", bk});
    EXPECT_EQ(applied.code, 0) << applied.err;
    EXPECT_TRUE(fileexists(bk + "/sp\xfcing.tbf1"));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("bk\xef\xbf\xbd")));
    EXPECT_EQ(run({"undo", league, "--backup-dir", bk}).code, 0);
}

// With both LG.LGE and LG.lge there (another league each), the chosen one is read and written.
TEST_F(CliTest, TheChosenLeagueFileIsTheFileRead) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps one file for names that differ only in letter case";
#endif
    const std::string folder = scratch.file("cases/");
    std::filesystem::create_directories(folder);
    test::TestLeague lower = test::standardleague(3, 4, 40);
    lower.title = "Lower";
    lower.write(folder, "LG");
    std::filesystem::rename(folder + "LG.lge", folder + "LG.lge.keep");
    test::TestLeague upper = test::standardleague(3, 8, 40);
    upper.title = "Upper";
    upper.write(folder, "LG");
    std::filesystem::rename(folder + "LG.lge", folder + "LG.LGE");
    std::filesystem::rename(folder + "LG.lge.keep", folder + "LG.lge");
    const CliRun info = run({"info", folder + "LG.LGE"});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("League file: " + folder + "LG.LGE\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Title:       Upper"), std::string::npos) << info.out;
}

}  // namespace
}  // namespace dp

namespace dp {
namespace {

// Another run (here: another open file description holding the lock, as another process would)
// has the league: apply and undo wait a little, then refuse, name the league and write nothing.
TEST_F(CliTest, AnotherRunHoldingTheLeagueIsWaitedForThenRefused) {
    ASSERT_EQ(run({"create", owner, "--team", "2", "--out", mail}).code, 0);
    io::setlockwait(std::chrono::milliseconds(50));
    auto other = std::make_unique<test::OtherLock>(commish, false);
    ASSERT_TRUE(other->held());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"apply", commish, "--in", mail, "--backup-dir", backups},
          std::vector<std::string>{"undo", commish, "--backup-dir", backups}}) {
        SCOPED_TRACE(command.front());
        const CliRun refused = run(command);
        EXPECT_EQ(refused.code, 1);
        const std::string tail = command.front() == "undo" ? ". Nothing was restored.\n" : "\n";
        EXPECT_EQ(refused.err, "DepthPost: " + commish +
                                   ": another update of this league is running; try again when "
                                   "it has finished" +
                                   tail);
        EXPECT_EQ(readfile(commish), commishLeague);
        EXPECT_EQ(readfile(playerfile(commish)), commishPlayers);
        EXPECT_FALSE(std::filesystem::exists(backups));
    }
    other.reset();
    io::setlockwait(io::kDefaultLockWait);
    EXPECT_EQ(run({"apply", commish, "--in", mail, "--backup-dir", backups}).code, 0)
        << "the lock went with its holder";
}

// A name or path with a line break in it stays on its line: stdout gets one line per message
// line, stderr one box per "TITLE: TEXT" (a box's own line breaks stay).
#ifdef _WIN32
// A console is given the text itself, whatever its code page: a name outside ASCII shows as
// itself, also when its bytes come in two writes; a file or a pipe is no console.
TEST(ConsoleStreamTest, AConsoleShowsTheTextWrittenToIt) {
    ::FreeConsole();
    if (!::AllocConsole()) GTEST_SKIP() << "no console can be made here";
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    (void)::SetConsoleOutputCP(1252);  // a code page that would show the bytes otherwise
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (!::GetConsoleScreenBufferInfo(console, &before)) {
        ::CloseHandle(console);
        ::FreeConsole();
        GTEST_SKIP() << "the console's screen cannot be read here (Wine without a display)";
    }
    {
        cli::ConsoleStream stream(console);
        ASSERT_TRUE(stream.console());
        std::ostream out(&stream);
        out << "Temporada \xC3" << std::flush;
        out << "\x91 2027\n" << std::flush;
        EXPECT_TRUE(out);
    }
    std::wstring shown(16, L'\0');
    DWORD read = 0;
    const COORD start = {0, before.dwCursorPosition.Y};
    ASSERT_TRUE(::ReadConsoleOutputCharacterW(console, shown.data(), 16, start, &read));
    shown.resize(read);
    EXPECT_EQ(shown, L"Temporada \u00D1 2027");
    ::CloseHandle(console);
    ::FreeConsole();

    const std::wstring name = std::filesystem::temp_directory_path().wstring() + L"\\dp-not.txt";
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(cli::ConsoleStream(file).console());
    ::CloseHandle(file);
}
#endif

TEST(CliReporterTest, AControlByteOfANameNeverBreaksALine) {
    std::ostringstream out;
    std::ostringstream err;
    cli::CliReporter reporter(out, err);
    reporter.addline("Team 2 player 201 Smith\nJohn is not in the file");
    reporter.messagebox("DepthPost",
                        "/home/a\x01"
                        "b/spring.lge: cannot open\n\nsecond part",
                        BoxIcon::none);
    EXPECT_EQ(out.str(), "Team 2 player 201 Smith\\x0AJohn is not in the file\n");
    EXPECT_EQ(err.str(), "DepthPost: /home/a\\x01b/spring.lge: cannot open\n\nsecond part\n");
}

// Kept lines go out before a box and at the end, so that on one terminal lines and boxes stand
// in the order they came, and no line is lost when the reporter ends.
TEST(CliReporterLines, KeptLinesKeepTheirPlaceBeforeBoxesAndAreNotLost) {
    std::ostringstream both;
    {
        cli::CliReporter reporter(both, both, cli::CliReporter::Lines::buffered);
        reporter.addline("one");
        reporter.addline("two");
        EXPECT_EQ(both.str(), "") << "kept until a box or the end";
        reporter.messagebox("Sorry", "a box", BoxIcon::none);
        reporter.addline("three");
    }
    EXPECT_EQ(both.str(), "one\ntwo\nSorry: a box\nthree\n");
}

}  // namespace
}  // namespace dp
