// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a league file, from bytes the league builder writes: what is rejected and what the open
// league keeps then, each format version's profile, the game's scramble, the chunk walk, the team
// count, and the read of the rosters alone against the whole read.
#include "league/leaguefile.h"

#include <gtest/gtest.h>

#include <functional>

#include "league/leaguebuilder.h"
#include "support/scratch.h"

namespace dp {
namespace {

using test::ScratchFolder;
using test::writefile;

// Writes a league file and a player file for it into folder; returns the league file path.
std::string writeleague(const ScratchFolder& folder, const std::string& name,
                        const LeagueFileBuilder& league, std::uint8_t recordSize = 63) {
    writefile(folder.file(name + ".lge"), league.bytes());
    writefile(folder.file(name + ".pyr"), PlayerFileBuilder(recordSize).bytes());
    return folder.file(name + ".lge");
}

TEST(ReadLeagueFile, RejectsUnknownMagicWithItsNumber) {
    struct Case {
        std::string firstBytes;
        std::string message;
    };
    const Case cases[] = {
        {"L04:", "This does not appear to be a valid league file. 976498764"},
        {std::string("PK\x03\x04", 4), "This does not appear to be a valid league file. 67324752"},
        {"\xFF\xFF\xFF\xFF", "This does not appear to be a valid league file.-1"},
        {"l03:", "This does not appear to be a valid league file. 976433260"},
        {"L0", "This does not appear to be a valid league file. 12364"},
        {"", "This does not appear to be a valid league file. 0"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        writefile(folder.file("x.lge"), c.firstBytes + std::string(60, '\0'));
        if (c.firstBytes.size() < 4) writefile(folder.file("x.lge"), c.firstBytes);
        LeagueModel model;
        PlayerCodeTable codes;
        OpenResult result = readleaguefile(folder.file("x.lge"), model, codes);
        EXPECT_EQ(result.outcome, OpenOutcome::rejected);
        EXPECT_EQ(result.message, c.message);
        EXPECT_FALSE(model.isloaded());
    }
}

TEST(ReadLeagueFile, RejectedFileLeavesTheOpenLeagueExactlyAsItWas) {
    ScratchFolder folder;
    const std::string good = test::standardleague(2).write(folder.path(), "good");
    LeagueModel model;
    PlayerCodeTable codes;
    ASSERT_EQ(readleaguefile(good, model, codes).outcome, OpenOutcome::loaded);
    model.team(2).hasUpdate = true;
    const LeagueModel before = model;
    const auto tableBefore = codes.entries();

    writefile(folder.file("bad.lge"), "L09:" + std::string(100, 'x'));
    writefile(folder.file("bad.pyr"), std::string(20000, 'y'));
    EXPECT_EQ(readleaguefile(folder.file("bad.lge"), model, codes).outcome, OpenOutcome::rejected);
    // A league whose player file is missing is refused without changing anything either; the
    // message names the file and where it must lie.
    writefile(folder.file("nopyr.lge"), LeagueFileBuilder(3).teamchunk(1, "A").bytes());
    OpenResult missing = readleaguefile(folder.file("nopyr.lge"), model, codes);
    EXPECT_EQ(missing.outcome, OpenOutcome::rejected);
    EXPECT_EQ(missing.message,
              "The player file nopyr.pyr was not found. It must lie beside the "
              "league file nopyr.lge, in the folder " +
                  folder.path().substr(0, folder.path().size() - 1) + ".");
    EXPECT_FALSE(test::fileexists(folder.file("nopyr.pyr")));

    EXPECT_EQ(model.leagueFilePath, before.leagueFilePath);
    EXPECT_EQ(model.teamList, before.teamList);
    EXPECT_TRUE(model.team(2).hasUpdate);
    for (int t = 1; t <= kMaxTeams; ++t) {
        EXPECT_EQ(model.team(t).teamName, before.team(t).teamName);
        for (int s = 1; s <= kSlots; ++s) {
            EXPECT_EQ(model.slot(t, s).playerId, before.slot(t, s).playerId);
            EXPECT_EQ(model.slot(t, s).firstName, before.slot(t, s).firstName);
        }
    }
    EXPECT_EQ(codes.entries(), tableBefore);
}

TEST(ReadLeagueFile, CancelledAlreadyOpenAndCapitalExtension) {
    ScratchFolder folder;
    const std::string path = test::standardleague(3).write(folder.path(), "spring");
    LeagueModel model;
    PlayerCodeTable codes;
    EXPECT_EQ(readleaguefile("", model, codes).outcome, OpenOutcome::cancelled);
    EXPECT_FALSE(model.isloaded());
    ASSERT_EQ(readleaguefile(path, model, codes).outcome, OpenOutcome::loaded);
    EXPECT_EQ(model.leagueBase, folder.file("spring"));
    EXPECT_EQ(model.leagueName, "spring");

    // The open league's file chosen again is not read again, even when it changed on disk.
    writefile(path, "garbage");
    EXPECT_EQ(readleaguefile(path, model, codes).outcome, OpenOutcome::alreadyOpen);
    test::standardleague(3).write(folder.path(), "spring");

    // The same name with the extension in capitals counts as another choice and is read
    // again; the league file read is still spring.lge.
    EXPECT_EQ(readleaguefile(folder.file("spring.LGE"), model, codes).outcome, OpenOutcome::loaded);
    EXPECT_PRED2(test::samepath, model.leagueFilePath, path);

    // A league whose files exist only with capital extensions is read from those files.
    writefile(folder.file("WINTER.LGE"), test::standardleague(1).leaguebuilder().bytes());
    writefile(folder.file("WINTER.PYR"), test::standardleague(1).playerbuilder().bytes());
    ASSERT_EQ(readleaguefile(folder.file("WINTER.LGE"), model, codes).outcome, OpenOutcome::loaded);
    EXPECT_PRED2(test::samepath, model.leagueFilePath, folder.file("WINTER.LGE"));
    EXPECT_PRED2(test::samepath, model.playerFilePath, folder.file("WINTER.PYR"));
    EXPECT_EQ(model.leagueName, "WINTER");
}

TEST(ReadLeagueFile, EachFormatVersionHasItsProfileAndTeamNameField) {
    for (int version = 1; version <= 3; ++version) {
        ScratchFolder folder;
        test::TestLeague description = test::standardleague(version, 3, 5);
        LeagueModel model;
        PlayerCodeTable codes;
        ASSERT_EQ(readleaguefile(description.write(folder.path(), "v"), model, codes).outcome,
                  OpenOutcome::loaded);
        EXPECT_EQ(model.profile.formatVersion, version);
        EXPECT_EQ(model.profile.teamTag, "T0" + std::to_string(version) + ":");
        EXPECT_EQ(model.profile.rosterTag, version == 3 ? "R03:" : "R01:");
        EXPECT_EQ(model.profile.recordSize, version == 3 ? 63 : 54);
        EXPECT_EQ(model.teamList, (std::vector<std::string>{"Team 1", "Team 2", "Team 3"}));
        EXPECT_EQ(model.slot(2, 5).playerId, 109);
        EXPECT_EQ(model.slot(2, 5).firstName, fixedwidth("First2_5", 13));
        EXPECT_EQ(model.slot(2, 6).playerId, 0);
    }
}

TEST(ReadLeagueFile, StoredBytesMatchTheGameScramble) {
    // Team 3's roster with key byte 16: player 150 in slot 1 is stored as DD 4C.
    RosterIds ids{};
    ids[0] = 150;
    LeagueFileBuilder roster(2);
    roster.headerlength(48).rosterchunk(3, 16, ids, RosterJerseys{});
    const std::string bytes = roster.bytes();
    const std::size_t firstId = static_cast<std::size_t>(roster.rosterposition(0) - 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[firstId]), 0xDD);
    EXPECT_EQ(static_cast<unsigned char>(bytes[firstId + 1]), 0x4C);

    // In a version 2 team chunk of team 3 the stored byte 30 (hex) at data byte 56 reads "A".
    LeagueFileBuilder team(2);
    team.headerlength(48).teamchunk(3, "A");
    EXPECT_EQ(static_cast<unsigned char>(team.bytes()[8 + 48 + 8 + 55]), 0x30);

    // A version 1 team name lies at data bytes 44..61; bytes past 159 are not descrambled.
    std::string data(200, '\0');
    data[0] = 1;
    const std::string name = "Version One Name!";
    for (std::size_t i = 0; i <= name.size(); ++i) {  // the name and its zero byte
        data[43 + i] = static_cast<char>(name[i] ^ ((105 + 42 + i) % 256));
    }
    ScratchFolder folder;
    LeagueFileBuilder v1(1);
    v1.chunk("T01:", data);
    LeagueModel model;
    PlayerCodeTable codes;
    ASSERT_EQ(readleaguefile(writeleague(folder, "v1", v1, 54), model, codes).outcome,
              OpenOutcome::loaded);
    EXPECT_EQ(model.teamList, std::vector<std::string>{name});
}

TEST(ReadLeagueFile, RosterChunkBeforeItsTeamChunkDecodesTheSame) {
    RosterIds ids{};
    RosterJerseys jerseys{};
    ids[0] = 150;
    ids[62] = 355;
    LeagueFileBuilder teamFirst(3), rosterFirst(3);
    teamFirst.teamchunk(1, "Owls").rosterchunk(1, 200, ids, jerseys);
    rosterFirst.rosterchunk(1, 200, ids, jerseys).teamchunk(1, "Owls");
    ScratchFolder folder;
    LeagueModel a, b;
    PlayerCodeTable codes;
    ASSERT_EQ(readleaguefile(writeleague(folder, "a", teamFirst), a, codes).outcome,
              OpenOutcome::loaded);
    ASSERT_EQ(readleaguefile(writeleague(folder, "b", rosterFirst), b, codes).outcome,
              OpenOutcome::loaded);
    for (const LeagueModel* model : {&a, &b}) {
        EXPECT_EQ(model->teamList, std::vector<std::string>{"Owls"});
        EXPECT_EQ(model->team(1).keyByte, 200);
        EXPECT_EQ(model->slot(1, 1).playerId, 150);
        EXPECT_EQ(model->slot(1, 63).playerId, 355);
    }
    EXPECT_EQ(a.team(1).rosterPos, teamFirst.rosterposition(0));
    EXPECT_EQ(b.team(1).rosterPos, rosterFirst.rosterposition(0));
}

TEST(ReadLeagueFile, TextRuleForTitleAndTeamNames) {
    struct Case {
        std::string field;
        std::string listEntry;
    };
    const Case teamNames[] = {
        {"ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR"},  // 18 characters, no zero byte
        {"Hawks", "Hawks"},
        {std::string("\0Hawks", 6), ""},
        {"a{b\tc~d\x7F"
         "e\xE9z",
         "a b c d e z"},  // 123, 9, 126, 127, 233 become blanks
        {"zzz", "zzz"},   // 122 is the last character kept
    };
    for (const Case& c : teamNames) {
        LeagueFileBuilder league(3);
        league.teamchunk(1, c.field);
        ScratchFolder folder;
        LeagueModel model;
        PlayerCodeTable codes;
        ASSERT_EQ(readleaguefile(writeleague(folder, "t", league), model, codes).outcome,
                  OpenOutcome::loaded);
        ASSERT_EQ(model.teamList.size(), 1u);
        EXPECT_EQ(model.teamList[0], c.listEntry);
        std::string fixed = c.listEntry.substr(0, 17);
        fixed.resize(17, ' ');
        EXPECT_EQ(model.team(1).teamName, fixed);
    }

    const Case titles[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"},  // 25, no zero after
        {"Big{League\t1", "Big League 1"},
        {std::string("\0Spring", 7), ""},
    };
    for (const Case& c : titles) {
        LeagueFileBuilder league(3);
        league.title(c.field).trailing(std::string("ZZZZ"));  // bytes after the title field
        ScratchFolder folder;
        LeagueModel model;
        PlayerCodeTable codes;
        ASSERT_EQ(readleaguefile(writeleague(folder, "t", league), model, codes).outcome,
                  OpenOutcome::loaded);
        EXPECT_EQ(model.leagueTitle, c.listEntry);
    }
}

TEST(ReadLeagueFile, ChunkWalk) {
    ScratchFolder folder;
    LeagueModel model;
    PlayerCodeTable codes;

    // No chunk after the header: an empty team list, nothing skipped.
    OpenResult empty = readleaguefile(writeleague(folder, "e", LeagueFileBuilder(3)), model, codes);
    ASSERT_EQ(empty.outcome, OpenOutcome::loaded);
    EXPECT_TRUE(model.teamList.empty());
    EXPECT_TRUE(empty.skipped.empty());

    // Other tags are stepped over by their length, in a version 3 league "R01:" too; the
    // last chunk ends exactly at the end of the file.
    RosterIds ids{};
    ids[0] = 120;
    LeagueFileBuilder league(3);
    league.chunk("GAME", std::string(10, 'g'))
        .teamchunk(1, "One")
        .chunk("R01:", std::string(325, '\x01'))
        .chunk("T02:", std::string(171, '\x02'))
        .rosterchunk(1, 9, ids, RosterJerseys{})
        .teamchunk(2, "Two")
        .chunk("XXXX", "");
    OpenResult walked = readleaguefile(writeleague(folder, "w", league), model, codes);
    ASSERT_EQ(walked.outcome, OpenOutcome::loaded);
    EXPECT_TRUE(walked.skipped.empty());
    EXPECT_EQ(model.teamList, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(model.slot(1, 1).playerId, 120);
    EXPECT_EQ(model.team(1).rosterPos, league.rosterposition(0));

    // A team's second roster chunk replaces the first one whole.
    RosterIds other{};
    other[1] = 130;
    league.rosterchunk(1, 4, other, RosterJerseys{});
    ASSERT_EQ(readleaguefile(writeleague(folder, "twice", league), model, codes).outcome,
              OpenOutcome::loaded);
    EXPECT_EQ(model.slot(1, 1).playerId, 0);
    EXPECT_EQ(model.slot(1, 1).namePos, 0);
    EXPECT_EQ(model.slot(1, 1).firstName, std::string(13, '\0'));
    EXPECT_EQ(model.slot(1, 2).playerId, 130);
    EXPECT_EQ(model.team(1).keyByte, 4);
    EXPECT_EQ(model.team(1).rosterPos, league.rosterposition(1));
}

TEST(ReadLeagueFile, TeamCountComesFromTheSizeCodeAlone) {
    const int expected[] = {8, 10, 12, 18, 28, 30};
    for (std::uint8_t code = 0; code <= 5; ++code) {
        LeagueFileBuilder league(2);
        league.sizecode(code).teamchunk(1, "Only").teamchunk(2, "Two");
        ScratchFolder folder;
        LeagueModel model;
        PlayerCodeTable codes;
        ASSERT_EQ(readleaguefile(writeleague(folder, "s", league, 54), model, codes).outcome,
                  OpenOutcome::loaded);
        EXPECT_EQ(model.teamCount, expected[code]);
        EXPECT_EQ(model.teamList.size(), 2u);
    }
}

TEST(ReadLeagueFile, OpeningAnotherLeagueClearsWhatTheOldOneLeft) {
    ScratchFolder folder;
    test::TestLeague big = test::standardleague(3, 4, 30);
    test::TestLeague small = test::standardleague(3, 2, 10);
    small.substitutionSeed = 99;
    LeagueModel model;
    PlayerCodeTable codes;
    ASSERT_EQ(readleaguefile(big.write(folder.path(), "big"), model, codes).outcome,
              OpenOutcome::loaded);
    ASSERT_EQ(model.slot(1, 20).playerId, 119);
    ASSERT_EQ(readleaguefile(small.write(folder.path(), "small"), model, codes).outcome,
              OpenOutcome::loaded);
    EXPECT_EQ(model.team(3).rosterPos, 0);
    EXPECT_EQ(model.team(3).teamName, std::string(17, '\0'));
    EXPECT_EQ(model.slot(3, 1).playerId, 0);
    EXPECT_EQ(model.slot(1, 20).playerId, 0);
    EXPECT_EQ(model.slot(1, 20).firstName, std::string(13, '\0'));
    EXPECT_EQ(model.slot(1, 20).namePos, 0);
    EXPECT_EQ(model.slot(1, 1).firstName, fixedwidth("First1_1", 13));
}

// Everything a decode gives, to compare the two kinds of read.
void expectsamedecode(const LeagueModel& a, const LeagueModel& b) {
    EXPECT_EQ(a.teamList, b.teamList);
    EXPECT_EQ(a.teamCount, b.teamCount);
    EXPECT_EQ(a.playerFilePath, b.playerFilePath);
    for (int t = 1; t <= kMaxTeams; ++t) {
        EXPECT_EQ(a.team(t).teamName, b.team(t).teamName) << t;
        EXPECT_EQ(a.team(t).rosterPos, b.team(t).rosterPos) << t;
        EXPECT_EQ(a.team(t).keyByte, b.team(t).keyByte) << t;
        for (int s = 1; s <= kSlots; ++s) {
            const RosterSlot& x = a.slot(t, s);
            const RosterSlot& y = b.slot(t, s);
            EXPECT_TRUE(x.playerId == y.playerId && x.positionCode == y.positionCode &&
                        x.firstName == y.firstName && x.lastName == y.lastName &&
                        x.namePos == y.namePos && x.positionPos == y.positionPos)
                << "team " << t << " slot " << s;
        }
    }
}

TEST(ReadLeagueFile, RostersOnlyDecodesWhatTheWholeReadDoesWithoutPrints) {
    struct Case {
        const char* what;
        std::function<test::TestLeague()> league;
        std::function<void(const test::TestLeague&, PlayerFileBuilder&)> players;
    };
    // Ids up to 419: the last roster players lie past the code table's probes.
    const auto standard = [] { return test::standardleague(3, 8, 40); };
    const auto none = [](const test::TestLeague&, PlayerFileBuilder&) {};
    const std::vector<Case> cases = {
        {"version 3, eight teams", standard, none},
        {"version 1, full rosters", [] { return test::standardleague(1, 2, 63); }, none},
        {"many records after the last roster player", standard,
         [](const test::TestLeague&, PlayerFileBuilder& players) { players.lastid(20000); }},
        {"the file ends with the last roster player's name block", standard,
         [](const test::TestLeague& league, PlayerFileBuilder& players) {
             players.truncate(players.nameposition(league.teams.back().ids[39]) - 1 + kNameBlock);
         }},
        {"the file ends inside it", standard,
         [](const test::TestLeague& league, PlayerFileBuilder& players) {
             players.truncate(players.nameposition(league.teams.back().ids[39]) + kNameBlock - 2);
         }},
        {"ids without a record",
         [] {
             test::TestLeague league = test::standardleague(3, 2, 10);
             league.teams[1].ids[0] = 1;
             league.teams[1].ids[1] = 99;
             league.teams[1].ids[2] = 65535;
             return league;
         },
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const test::TestLeague league = c.league();
        PlayerFileBuilder players = league.playerbuilder();
        c.players(league, players);
        const std::string leagueBytes = league.leaguebuilder().bytes();
        writefile(folder.file("x.lge"), leagueBytes);
        writefile(folder.file("x.pyr"), players.bytes());

        LeagueModel whole;
        LeagueModel once;
        PlayerCodeTable wholeCodes;
        PlayerCodeTable onceCodes;
        const OpenResult a = readleaguefile(folder.file("x.lge"), whole, wholeCodes);
        const OpenResult b = readleaguefile(folder.file("x.lge"), once, onceCodes, WhenOpen::keep,
                                            OpenReads::rostersOnly);
        ASSERT_EQ(a.outcome, OpenOutcome::loaded);
        ASSERT_EQ(b.outcome, OpenOutcome::loaded);
        EXPECT_EQ(a.skipped, b.skipped);
        EXPECT_EQ(wholeCodes.entries(), onceCodes.entries());
        expectsamedecode(whole, once);
        EXPECT_TRUE(whole.leagueFilePrint.known() && whole.playerFilePrint.known());
        EXPECT_FALSE(once.leagueFilePrint.known() || once.playerFilePrint.known())
            << "a print of part of a file would pass for the whole file's";
        EXPECT_EQ(b.leagueBytes.view(), leagueBytes);
    }
}

}  // namespace
}  // namespace dp
