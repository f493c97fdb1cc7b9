// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's lines: columns, name cutting, jersey text, slot groups, and which slots are
// listed.
#include "updates/viewer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/leaguefixture.h"

namespace dp {
namespace {

using test::fileexists;
using test::writefile;

// Pads to the 13 bytes a name takes in an update file. The padding is cut off again on display,
// unlike blanks typed into the name, which is why "Smith" is followed directly by its comma below.
std::string name(const std::string& text) {
    return fixedwidth(text, 13);
}

TEST(ViewerHeading, HasItsColumnsWhereTheLinesHaveThem) {
    const std::string heading = kViewerHeading;
    ASSERT_EQ(heading.size(), 49u);
    EXPECT_EQ(heading.substr(0, 3), "Id#");
    EXPECT_EQ(heading.substr(9, 4), "Name");
    EXPECT_EQ(heading.substr(38, 1), "#");
    EXPECT_EQ(heading.substr(41, 3), "Pos");
    EXPECT_EQ(heading.substr(45, 4), "Slot");
}

// A line is the id in 9 columns, the names in 28, a blank, the jersey in 2, the position in 3, a
// blank and the slot group in 2, which makes 46. Longer jersey numbers keep their first two
// digits, so 100 shows as 10 and 255 as 25. Position codes without a name, such as 15 and 200,
// print as numbers.
TEST(ViewerLine, FixedColumns) {
    struct Case {
        int slot;
        std::uint16_t id;
        std::uint8_t jersey;
        std::uint8_t position;
        std::string first;
        std::string last;
        std::string line;
    };
    const Case cases[] = {
        {1, 1234, 7, 0, name("John"), name("Smith"),
         "1234     Smith, John                   7 QB  A"},
        {54, 9999, 100, 5, name("Al"), name("Lee"),
         "9999     Lee, Al                      10  C IR"},
        {2, 0, 12, 14, name(""), name("Smith"), "0        Smith,                       12  P  A"},
        {3, 65535, 0, 15, name("John"), name(""), "65535    , John                        0 15  A"},
        {4, 100, 255, 200, "ABCDEFGHIJKLM", "NOPQRSTUVWXYZ",
         "100      NOPQRSTUVWXYZ, ABCDEFGHIJKLM 25200  A"},
        {5, 101, 9, 8, name("Ed"), "Lee          ",
         "101      Lee          , Ed             9 DE  A"},
    };
    for (const Case& c : cases) {
        const std::string line = viewerline(c.slot, c.id, c.jersey, c.position, c.first, c.last);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.size(), static_cast<std::size_t>(kViewerLineWidth));
    }
}

// Takes the first and last slot of each group: 1-34, 35-46, 47-53 and 54-63. The group fills the
// last two columns, from offset 44.
TEST(ViewerLine, SlotGroupsAtTheirBorders) {
    const std::pair<int, const char*> cases[] = {{1, " A"},  {34, " A"}, {35, " O"}, {46, " O"},
                                                 {47, " I"}, {53, " I"}, {54, "IR"}, {63, "IR"}};
    for (const auto& [slot, group] : cases) {
        EXPECT_EQ(viewerline(slot, 1, 1, 0, name("A"), name("B")).substr(44), group) << slot;
    }
}

// Blanks are dropped only when a zero byte ends the name, so "Lee" padded with blanks to 13 keeps
// them all. The raw values need their explicit length because of the zero bytes inside.
TEST(CutName, StopsAtTheFirstZeroByteAndDropsTheBlanksBeforeIt) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(13, '\0'), ""},
        {std::string("Lee  \0\0\0\0\0\0\0\0", 13), "Lee"},
        {std::string("Lee\0  x\0\0\0\0\0\0", 13), "Lee"},
        {"Lee          ", "Lee          "},
        {std::string(" \0abcdefghijk", 13), ""},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(cutname(raw), shown);
}

class ListUpdateFileTest : public test::LeagueFixture {};

TEST_F(ListUpdateFileTest, ListsSlotsWithAPlayerInTheFileOrTheLeague) {
    // Team 7 of twelve with 5 players: slots 1-5 filled in the league.
    test::TestLeague league = test::standardleague(3, 12, 5);
    league.sizeCode = 2;
    load(league);
    UpdateContents update = contentsof(7);
    // Only the id is cleared. The names stay in the file, so the line still shows them behind the
    // 0.
    update.ids[2] = 0;      // the league has a player here: listed with id 0
    update.ids[40] = 4321;  // the league slot is empty: listed
    update.jerseys[40] = 5;
    update.positions[40] = 10;
    update.firstNames[40] = name("New");
    update.lastNames[40] = name("Guy");
    const std::string path = writeupdate(7, update);
    EXPECT_EQ(path, state->inputFolder + "spring.D07");

    ViewResult view = viewerlines(*state, 7, reporter);
    ASSERT_TRUE(view.status) << view.status.message();
    EXPECT_EQ(view.path, path);
    // Slots 1 to 5 plus slot 40 give six lines in slot order, so index 1 is slot 2 and index 5 is
    // slot 40.
    ASSERT_EQ(view.lines.size(), 6u);
    // The id column is 9 wide, so six blanks after the id fit only a three-digit id.
    EXPECT_EQ(view.lines[0].substr(0, 9),
              std::to_string(state->league.slot(7, 1).playerId) + "      ");
    EXPECT_EQ(view.lines[1].substr(0, 9), "0        ");
    EXPECT_EQ(view.lines[1].substr(9, 28), "Last7_2, First7_2           ");
    EXPECT_EQ(view.lines[5], "4321     Guy, New                      5 LB  O");
    EXPECT_TRUE(reporter.boxes.empty());
}

TEST_F(ListUpdateFileTest, FileThatCannotBeListedGivesABoxAndNoLines) {
    load(test::standardleague(3, 4, 5));
    struct Case {
        const char* what;
        int team;
        std::size_t length;  // 0: no file
        std::string expected;
    };
    // The full length is 189 scrambled bytes plus 63 entries of 27, that is 189 + 1701 = 1890. The
    // last case has a file of the right length in place, so only the missing team can cause its
    // box.
    const Case cases[] = {
        {"missing", 2, 0, "spring.D02: cannot open"},
        {"one byte short", 2, 1889, "spring.D02: the file holds 1889 bytes, a DepthPost file 1890"},
        {"no team selected", 0, 1890, "DepthPost: No team is selected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = state->inputFolder + "spring.D02";
        // Clears the file left by the case before; removing one that does not exist is no error.
        std::filesystem::remove(path);
        if (c.length > 0) writefile(path, std::string(c.length, '\0'));
        // The reporter keeps its boxes between calls, and the count below expects just this case's
        // one.
        reporter.clear();
        ViewResult view = viewerlines(*state, c.team, reporter);
        EXPECT_FALSE(view.status);
        EXPECT_TRUE(view.lines.empty());
        ASSERT_EQ(reporter.boxes.size(), 1u);
        EXPECT_NE(reporter.boxes[0].find(c.expected), std::string::npos) << reporter.boxes[0];
        EXPECT_EQ(fileexists(path), c.length > 0) << "the viewer never creates the file";
    }
}

TEST_F(ListUpdateFileTest, LongerFileIsListedFromItsFirst1890Bytes) {
    load(test::standardleague(3, 4, 3));
    const std::string path = writeupdate(1, contentsof(1));
    // Makes the file 2390 bytes long. The extra bytes are not zero, so reading them as entries
    // could add or change lines, yet just the three filled slots may appear.
    writefile(path, test::readfile(path) + std::string(500, '\x7F'));
    ViewResult view = viewerlines(*state, 1, reporter);
    EXPECT_TRUE(view.status);
    EXPECT_EQ(view.lines.size(), 3u);
}

}  // namespace
}  // namespace dp
