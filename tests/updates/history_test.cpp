// SPDX-License-Identifier: GPL-3.0-or-later
// The history of update runs: an entry reads back as it was written, a damaged or planted one is
// never given back as good, and the entries are numbered and pruned in the order of the runs.
#include "updates/history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/scratch.h"

namespace dp {
namespace {

using test::readfile;
using test::writefile;

// A run of odd names and bytes: blanks, '%', a newline and bytes that are not UTF-8 in paths and
// names, a team without a name, an update file cut short, the game files in several pieces.
struct OddRun {
    std::string league = std::string(5000, 'L') + "\x01\x02 end\n";
    std::string player = std::string(70000, '\0') + "players";
    RunForHistory run;

    OddRun() {
        HistoryEntry& entry = run.entry;
        entry.time = 1798000000;
        entry.leagueFile = "/leagues/a b%c\n\xe9t\xe9/spring.lge";
        entry.playerFile = "/leagues/a b%c\n\xe9t\xe9/spring.pyr";
        entry.inputFolder = "/mail/week 3/";
        entry.verifyRosters = false;
        entry.allowPositionChanges = false;
        entry.leagueBefore = io::contentsprint(league);
        entry.playerBefore = io::contentsprint(player);
        entry.leagueAfter = io::contentsprint(league + "x");
        entry.playerAfter = entry.playerBefore;
        entry.files = {{"spring.D01", 1, "Moose  \xe9", 0, 0},
                       {"spring.D02", 2, "", 2, 1},
                       {"SPRING.d03", 3, "=Three", 1, 4}};
        run.leagueBefore = {std::string_view(league).substr(0, 100),
                            std::string_view(league).substr(100)};
        run.playerBefore = {std::string_view(player).substr(0, 65536),
                            std::string_view(player).substr(65536)};
        run.updateFiles = {{"spring.D01", std::string(1890, '\x7f')},
                           {"SPRING.d03", "short"},
                           {"spring D 04", ""}};
    }
};

class HistoryTest : public ::testing::Test {
  protected:
    // Writes run as the next entry.
    void addentry(const RunForHistory& run) {
        ASSERT_TRUE(makependingentry(folder, run));
        ASSERT_TRUE(placependingentry(folder));
    }
    std::vector<int> numbers() {
        std::vector<int> found;
        for (const HistoryEntry& entry : readhistory(folder).entries) found.push_back(entry.number);
        return found;
    }

    test::ScratchFolder scratch;
    std::string folder = scratch.file("spring.history");
};

TEST_F(HistoryTest, AnEntryReadsBackAsItWasWritten) {
    const OddRun odd;
    addentry(odd.run);
    const History history = readhistory(folder);
    ASSERT_TRUE(history.status) << history.status.message();
    ASSERT_EQ(history.entries.size(), 1u);
    EXPECT_TRUE(history.damaged.empty());
    HistoryEntry read = history.entries.front();
    EXPECT_EQ(read.number, 1);
    EXPECT_EQ(read.path, scratch.file("spring.history/run-000001"));
    EXPECT_EQ(read.diskBytes, static_cast<std::int64_t>(readfile(read.path).size()));
    read.number = 0;
    read.path.clear();
    read.diskBytes = 0;
    EXPECT_EQ(read, odd.run.entry);

    EntryContents contents;
    ASSERT_TRUE(readentry(history.entries.front(), contents));
    EXPECT_EQ(contents.league.view(), odd.league);
    EXPECT_EQ(contents.player.view(), odd.player);
    EXPECT_EQ(contents.updateFiles, odd.run.updateFiles);
    // Compressed: the zero bytes of the player file take next to nothing.
    EXPECT_LT(history.entries.front().diskBytes, 10000);
}

// Each kind of damage, and a file that was changed after it was listed, is refused with the
// entry's name: never given back as the league before its run.
TEST_F(HistoryTest, ADamagedEntryIsNeverGivenBackAsGood) {
    const OddRun odd;
    addentry(odd.run);
    const std::string path = scratch.file("spring.history/run-000001");
    const std::string good = readfile(path);
    const std::size_t headerEnd = good.find("\nend\n") + 5;
    const struct {
        const char* name;
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"cut short", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"one byte more", [](std::string b) { return b + "!"; }},
        {"a byte of the last frame changed",
         [](std::string b) {
             b[b.size() - 6] = static_cast<char>(b[b.size() - 6] ^ 0x10);
             return b;
         }},
        {"a byte of the league's frame changed",
         [headerEnd](std::string b) {
             b[headerEnd + 20] = static_cast<char>(b[headerEnd + 20] ^ 0x01);
             return b;
         }},
        {"another print of the league file",
         [](std::string b) {
             const std::size_t at = b.find("\nbefore ") + 8;
             b[at] = b[at] == '9' ? '8' : '9';
             return b;
         }},
        {"no end line", [headerEnd](std::string b) { return b.erase(headerEnd - 4, 4); }},
        {"another first line", [](std::string b) { return "X" + b; }},
        {"a field this version does not know",
         [](std::string b) { return b.insert(b.find("\nend\n"), "\nsurprise 1"); }},
        {"empty", [](std::string) { return std::string(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writefile(path, good);
        const History listed = readhistory(folder);
        ASSERT_EQ(listed.entries.size(), 1u);
        writefile(path, c.damage(good));
        const History history = readhistory(folder);
        EntryContents contents;
        const Status read = readentry(listed.entries.front(), contents);
        EXPECT_FALSE(read) << "the entry as listed was read back";
        EXPECT_NE(read.message().find(path), std::string::npos) << read.message();
        if (!history.entries.empty()) {
            EXPECT_FALSE(readentry(history.entries.front(), contents));
        } else {
            ASSERT_EQ(history.damaged.size(), 1u);
            EXPECT_NE(history.damaged.front().find(path), std::string::npos);
        }
    }
}

TEST_F(HistoryTest, EntriesAreNumberedInTheirOrderAndTheOldestArePruned) {
    const OddRun odd;
    for (int i = 0; i < 3; ++i) addentry(odd.run);
    EXPECT_EQ(numbers(), (std::vector<int>{3, 2, 1}));
    ASSERT_TRUE(prunehistory(folder, 2));
    EXPECT_EQ(numbers(), (std::vector<int>{3, 2}));
    // A number is never given again, even once its entry is gone.
    addentry(odd.run);
    EXPECT_EQ(numbers(), (std::vector<int>{4, 3, 2}));
    // A pending entry is no entry until it is placed, and discarding it leaves the others.
    ASSERT_TRUE(makependingentry(folder, odd.run));
    EXPECT_TRUE(pendingentrythere(folder));
    EXPECT_EQ(numbers(), (std::vector<int>{4, 3, 2}));
    ASSERT_TRUE(discardpendingentry(folder));
    EXPECT_FALSE(pendingentrythere(folder));
    EXPECT_TRUE(placependingentry(folder)) << "nothing to place is no error";
    EXPECT_EQ(numbers(), (std::vector<int>{4, 3, 2}));
    // Keep at least one, whatever is asked.
    ASSERT_TRUE(prunehistory(folder, 0));
    EXPECT_EQ(numbers(), (std::vector<int>{4}));
}

#ifndef _WIN32
// What someone else could put there is not the program's own: a history folder others may write,
// and an entry that is a link to another file.
TEST_F(HistoryTest, APlantedEntryOrAnOpenFolderIsRefused) {
    const OddRun odd;
    addentry(odd.run);
    const std::string elsewhere = scratch.file("elsewhere");
    writefile(elsewhere, readfile(folder + "/run-000001"));
    std::filesystem::create_symlink(elsewhere, folder + "/run-000002");
    History history = readhistory(folder);
    EXPECT_EQ(history.entries.size(), 1u);
    ASSERT_EQ(history.damaged.size(), 1u);
    EXPECT_NE(history.damaged.front().find("run-000002"), std::string::npos);

    std::filesystem::permissions(folder, std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    history = readhistory(folder);
    EXPECT_FALSE(history.status);
    EXPECT_TRUE(history.entries.empty());
    EXPECT_FALSE(makependingentry(folder, odd.run)) << "an entry was written where others write";
}
#endif

}  // namespace
}  // namespace dp
