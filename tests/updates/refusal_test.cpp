// SPDX-License-Identifier: GPL-3.0-or-later
// Why a file was refused: the players that differ, with their names, or the sentence for a file
// made with another key byte, of another team, or of another league.
#include "updates/refusal.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/leaguefixture.h"

namespace dp {
namespace {

using Ids = std::vector<std::uint16_t>;
using Lines = std::vector<std::string>;

// The tests build the bytes of an update file and hand them to explainrefusal() with the number of
// the team it claims to be for. The resulting Refusal holds the differing ids or the file's likely
// origin, and refusallines() turns it into sentences, taking the names from the player file's
// bytes.
class RefusalTest : public test::LeagueFixture {
  protected:
    // Four teams of 40 players in a 10-team league; team 4's slot 41 holds its slot 1's player
    // a second time; player 900 is on no roster, only in the player file.
    void SetUp() override {
        test::TestLeague league = test::standardleague(3, 4, 40);
        league.sizeCode = 1;
        // Indexes start at 0 here, so ids[40] is slot 41, the first one after the 40 players.
        league.teams[3].ids[40] = league.teams[3].ids[0];
        league.players.push_back({900, 4, "Free", "Agent"});
        load(league);
    }

    // The league's own key byte for a team. Encoding with it gives a file that this league reads
    // correctly; another value imitates a file from another copy.
    std::uint8_t key(int t) const { return state->league.team(t).keyByte; }
    // The ids run on from team to team, 40 to each: 100 + 40 * (t - 1) + (s - 1). Team 1's slot 5
    // is player 104, team 2's slot 1 is 140 and team 4's slot 1 is 220.
    std::uint16_t id(int t, int s) const { return state->league.slot(t, s).playerId; }
};

TEST_F(RefusalTest, SaysWhichPlayersDifferOrWhereTheFileComesFrom) {
    struct Case {
        const char* what;
        int team;  // the file's team number, as its name says
        // A function and not ready-made bytes, so the file is built inside the loop, from the
        // league that SetUp() loaded.
        std::function<std::string()> file;
        Ids unexpected;
        Ids missing;
        int belongsToTeam;
        // Set when the file makes sense under a key byte other than the league's own; empty when
        // no such key is reported.
        std::optional<std::uint8_t> madeWithKey;
        bool otherLeague;
        Lines lines;
    };
    // Expected wherever the file comes from another copy or another league. A file that is merely
    // for the wrong team does not get this line.
    const std::string again = "  The owner should make the file again from the current league.";
    const Case cases[] = {
        {"two players swapped out, one for a player of no roster",
         2,
         [this] {
             UpdateContents update = contentsof(2);
             // Player 104 is on team 1, but the comparison is with team 2's roster alone, so he is
             // as unexpected as player 900, who is on no roster. Slots 3 and 7 lose players 142
             // and 146.
             update.ids[3] = id(1, 5);
             update.ids[7] = 900;
             return encodeupdatefile(update, 2, key(2));
         },
         {104, 900},
         {142, 146},
         0,
         std::nullopt,
         false,
         {"  In the file, not on the team's roster: player 104 (Last1_5, First1_5)",
          "  In the file, not on the team's roster: player 900 (Agent, Free)",
          "  On the team's roster, not in the file: player 142 (Last2_3, First2_3)",
          "  On the team's roster, not in the file: player 146 (Last2_7, First2_7)"}},
        {"an id that no player file record holds",
         2,
         [this] {
             UpdateContents update = contentsof(2);
             // The id fits in 16 bits but has no player record, so the line must say so in place
             // of a name.
             update.ids[1] = 40000;
             return encodeupdatefile(update, 2, key(2));
         },
         {40000},
         {140},
         0,
         std::nullopt,
         false,
         {"  In the file, not on the team's roster: player 40000 (not in the player file)",
          "  On the team's roster, not in the file: player 140 (Last2_1, First2_1)"}},
        {"the team's players under the key byte of another copy of the league",
         2,
         [this] { return encodeupdatefile(contentsof(2), 2, 99); },
         {},
         {},
         0,
         99,
         false,
         {"  The file was made from another copy of the league (an older or newer download of it): "
          "it holds exactly the team's players (read with key byte 99; this league's key byte "
          "for the team is 85).",
          again}},
        {"team 3's file renamed to team 2's",
         2,
         [this] { return encodeupdatefile(contentsof(3), 3, key(3)); },
         {},
         {},
         3,
         std::nullopt,
         false,
         {"  The file holds exactly the players of Team 3 (team 3, whose file is spring.D03): "
          "the owner picked the wrong team."}},
        {"team 3's file from another copy, renamed to team 2's",
         2,
         [this] { return encodeupdatefile(contentsof(3), 3, 5); },
         {},
         {},
         3,
         5,
         false,
         {"  The file holds exactly the players of Team 3 (team 3, whose file is spring.D03): "
          "the owner picked the wrong team in another copy of the league, an older or newer "
          "download of it (read with key byte 5; this league's key byte for that team is 122).",
          again}},
        {"another league: no team's players under any key",
         2,
         [this] {
             UpdateContents update = contentsof(2);
             // Slots 1 to 45 get the ids 5001 to 5045, which no team has. One of the team's own
             // players is then put back into slot 10, after the loop so that it is not
             // overwritten. That gives the "1 of the team's 40 players" in the message: a single
             // match does not make it the team's file.
             for (int s = 1; s <= 45; ++s) update.ids[static_cast<std::size_t>(s)] = 5000 + s;
             update.ids[10] = id(2, 10);
             return encodeupdatefile(update, 2, key(2));
         },
         {},
         {},
         0,
         std::nullopt,
         true,
         {"  The file was made from another league or season: its players match no team of this "
          "league under any key byte, and it holds only 1 of the team's 40 players.",
          again}},
        {"a roster with one player twice, the file with him once",
         4,
         [this] {
             UpdateContents update = contentsof(4);
             // The roster holds player 220 in slots 1 and 41, the file in slot 1 alone. Ids are
             // counted, not just looked up, so one 220 is missing although the file does contain
             // him.
             update.ids[41] = 0;
             return encodeupdatefile(update, 4, key(4));
         },
         {},
         {220},
         0,
         std::nullopt,
         false,
         {"  On the team's roster, not in the file: player 220 (Last4_1, First4_1)"}},
        {"a file with a player twice whom the roster holds once",
         2,
         [this] {
             UpdateContents update = contentsof(2);
             // The reverse of the case before: player 140 now stands in the file twice and on the
             // roster once. The surplus one is unexpected, and player 141, whose slot he took, is
             // missing.
             update.ids[2] = update.ids[1];
             return encodeupdatefile(update, 2, key(2));
         },
         {140},
         {141},
         0,
         std::nullopt,
         false,
         {"  In the file, not on the team's roster: player 140 (Last2_1, First2_1)",
          "  On the team's roster, not in the file: player 141 (Last2_2, First2_2)"}},
        {"an empty slot in the file only: the zero is left out",
         2,
         [this] {
             UpdateContents update = contentsof(2);
             // Zero marks an empty slot and is no player, so it must not turn up as an unexpected
             // id. Player 179 is missing and nothing takes his place.
             update.ids[40] = 0;
             return encodeupdatefile(update, 2, key(2));
         },
         {},
         {179},
         0,
         std::nullopt,
         false,
         {"  On the team's roster, not in the file: player 179 (Last2_40, First2_40)"}},
        {"an empty slot on the roster only",
         2,
         [this] {
             UpdateContents update = contentsof(2);
             // Slot 41 is empty on team 2's roster, so the file adds a player without pushing one
             // out, and the missing list stays empty.
             update.ids[41] = 900;
             return encodeupdatefile(update, 2, key(2));
         },
         {900},
         {},
         0,
         std::nullopt,
         false,
         {"  In the file, not on the team's roster: player 900 (Agent, Free)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.file();
        const Refusal refusal = explainrefusal(state->league, c.team, bytes);
        // The lists are compared for plain differences only. When the file has another origin they
        // may still be filled, as the next test shows, while the table leaves them empty.
        if (c.belongsToTeam == 0 && !c.madeWithKey && !c.otherLeague) {
            EXPECT_EQ(refusal.unexpected, c.unexpected);
            EXPECT_EQ(refusal.missing, c.missing);
        }
        EXPECT_EQ(refusal.belongsToTeam, c.belongsToTeam);
        EXPECT_EQ(refusal.madeWithKey, c.madeWithKey);
        EXPECT_EQ(refusal.otherLeague, c.otherLeague);
        // The lines are compared whole, so their order counts too: unexpected players come before
        // missing ones, each group by rising id.
        EXPECT_EQ(refusallines(refusal, state->league, c.team, state->codes, playerbytes()),
                  c.lines);
    }
}

TEST_F(RefusalTest, ListsAreTakenWithTheTeamsOwnKeyByte) {
    // Under the wrong key the ids are meaningless, yet they are what the league reads: every
    // one of the team's 40 players is missing and the file's 63 values are unexpected.
    const std::string bytes = encodeupdatefile(contentsof(2), 2, 99);
    const Refusal refusal = explainrefusal(state->league, 2, bytes);
    EXPECT_EQ(refusal.missing.size(), 40u);
    // The order is checked on values that the wrong key has scattered, so it cannot simply come
    // from the order of the slots.
    EXPECT_TRUE(std::is_sorted(refusal.unexpected.begin(), refusal.unexpected.end()));
    // Decoding with the league's key gives the same wrong ids that explainrefusal() works from, so
    // the expected count need not be written down as a number.
    const UpdateContents asread = decodeupdatefile(bytes, 2, key(2));
    std::size_t nonzero = 0;
    // A value that happens to decode to 0 counts as an empty slot and is not listed, so the count
    // may be below 63.
    for (int s = 1; s <= kSlots; ++s) nonzero += asread.ids[static_cast<std::size_t>(s)] != 0;
    EXPECT_EQ(refusal.unexpected.size(), nonzero);
}

}  // namespace
}  // namespace dp
