// SPDX-License-Identifier: GPL-3.0-or-later
// The settings writes with each file operation failing in turn: saving a league's entries
// (checkvalid) and restoring them when a league is opened, through the team selection that
// saves them again. Each entry holds either what it held or what was written, another
// league's section is never touched, and a failed write shows the settings warning.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "faults/faultsweep.h"
#include "program/privateprofile.h"
#include "program/settings.h"
#include "support/leaguefixture.h"
#include "support/scratch.h"

namespace dp {
namespace {

// Each flag stands before the value it belongs to. The checks walk this list, so an entry missing
// from it would go unchecked in the loops and in the whole-map comparisons.
const char* const kKeys[] = {"validinpath", "inpath",        "validoutpath",
                             "outpath",     "validlastteam", "lastteam"};
const std::string kWarning = std::string("DepthPost: ") + kSettingsErrorText;

using Entries = std::map<std::string, std::string>;

struct StartFile {
    const char* name;
    const char* text;  // nullptr: no settings file
};

// The starts differ in what a rewrite has to cope with. The last one has bare line feeds, a flag
// spelled "Yes", a flag set to "no", no lastteam entries at all, and another league's section
// after this one that ends without a line ending.
const StartFile kStarts[] = {
    {"no settings file", nullptr},
    {"the league's complete section beside another's",
     "[league:other]\r\ninpath=/other/\r\n"
     "[league:spring]\r\nvalidinpath=yes\r\ninpath=/old/in/\r\nvalidoutpath=yes\r\n"
     "outpath=/old/out/\r\nvalidlastteam=yes\r\nlastteam=3\r\n"},
    {"flags not set, no line ending at the end",
     "[league:spring]\nvalidinpath=Yes\ninpath=/old/in/\nvalidoutpath=no\noutpath=/old/out/\n"
     "[league:other]\ninpath=/other/"},
};

class SettingsFaults : public ::testing::Test {
  protected:
    Entries entries() const {
        Entries stored;
        for (const char* key : kKeys) {
            stored[key] = getprivateprofilestring("league:spring", key, "<none>", 4096, path);
        }
        return stored;
    }
    std::string other() const {
        return getprivateprofilestring("league:other", "inpath", "<none>", 4096, path);
    }
    void prepare(const StartFile& start) {
        std::filesystem::remove(path);
        if (start.text != nullptr) test::writefile(path, start.text);
        reporter.clear();
    }
    // Passes with no box at all; a test that needs the warning to appear must count the boxes
    // itself.
    void expectonlywarnings(std::size_t most) const {
        EXPECT_LE(reporter.boxes.size(), most);
        for (const std::string& box : reporter.boxes) EXPECT_EQ(box, kWarning);
        EXPECT_TRUE(reporter.lines.empty());
    }

    // Members are initialised in the order they are declared: path needs scratch, and settings
    // needs path and reporter. Keep this order.
    test::ScratchFolder scratch;
    const std::string path = scratch.file("depthpost.ini");
    test::RecordingReporter reporter;
    Settings settings{path, reporter};
};

TEST_F(SettingsFaults, SavingWritesEachEntryWholeOrNotAtAll) {
    const Entries written = {{"validinpath", "yes"},   {"inpath", "/new/in/"},
                             {"validoutpath", "yes"},  {"outpath", "/new/out/"},
                             {"validlastteam", "yes"}, {"lastteam", "2"}};
    for (const StartFile& start : kStarts) {
        SCOPED_TRACE(start.name);
        // Run once outside the sweep so that the entries recorded next are those of the start
        // file; the sweep prepares the file again before each run.
        prepare(start);
        const Entries before = entries();
        const std::string otherBefore = other();
        test::FaultRoad road;
        road.folders = {scratch.path()};
        road.prepare = [&] { prepare(start); };
        road.run = [&] { settings.checkvalid("Spring", "/new/in/", "/new/out/", 2); };
        road.check = [&](bool failed) {
            EXPECT_EQ(other(), otherBefore) << "another league's section changed";
            const Entries after = entries();
            // Each key is judged by itself: it may hold its old value or its new one, but no third
            // value such as a shortened path.
            for (const char* key : kKeys) {
                EXPECT_TRUE(after.at(key) == before.at(key) || after.at(key) == written.at(key))
                    << key << " holds " << after.at(key);
            }
            // The match is exact, so in the last start "Yes" must have become "yes" and the
            // missing lastteam must now be 2.
            if (!failed) {
                EXPECT_EQ(after, written);
                EXPECT_TRUE(reporter.boxes.empty());
                return;
            }
            // Whichever operation fails, reading included, the user sees exactly one warning, not
            // one for each of the six entries.
            EXPECT_EQ(reporter.boxes.size(), 1u) << "the failed write shows one warning";
            expectonlywarnings(1);
        };
        const int points = test::sweep(road);
        std::printf("  settings save, %s: %d failure points\n", start.name, points);
        EXPECT_GE(points, 2) << "the save reads the file and writes it";
    }
}

TEST_F(SettingsFaults, RestoringKeepsOrRewritesEachEntryWhole) {
    for (const StartFile& start : kStarts) {
        SCOPED_TRACE(start.name);
        prepare(start);
        const Entries before = entries();
        const std::string otherBefore = other();
        // Declared outside the lambdas because check reads what run left in it. Prepare replaces
        // it whole, so folders restored by one run do not carry over into the next.
        ProgramState state;
        test::FaultRoad road;
        road.folders = {scratch.path()};
        road.prepare = [&] {
            prepare(start);
            state = ProgramState{};
            state.league.leagueName = "Spring";
            // Four teams make the stored lastteam=3 a number that exists in this league.
            for (int t = 1; t <= 4; ++t)
                state.league.teamList.push_back("Team " + std::to_string(t));
            state.inputFolder = "/current/in/";
            state.outputFolder = "/current/out/";
        };
        // The window's team-selection step saves the league's entries.
        road.run = [&] {
            // The callback ignores the position it is given and saves state as it stands at that
            // moment, so the settings file can be written in the middle of the restore.
            settings.restoreleaguesettings(state, [&](int) { settings.savestate(state); });
        };
        road.check = [&](bool failed) {
            EXPECT_EQ(other(), otherBefore) << "another league's section changed";
            EXPECT_TRUE(state.inputFolder == "/current/in/" ||
                        state.inputFolder == before.at("inpath"));
            EXPECT_TRUE(state.outputFolder == "/current/out/" ||
                        state.outputFolder == before.at("outpath"));
            // Positions count from 0, so with four teams the last is 3; -1 is accepted as well.
            EXPECT_GE(state.selectedPosition, -1);
            EXPECT_LT(state.selectedPosition, 4);
            // Built from state after the run, not from fixed texts, because what gets saved
            // depends on what was restored. If inpath could not be read and /current/in/ stayed in
            // use, that is the value the entry may now hold.
            const Entries now = {
                {"validinpath", "yes"},   {"inpath", state.inputFolder},
                {"validoutpath", "yes"},  {"outpath", state.outputFolder},
                {"validlastteam", "yes"}, {"lastteam", std::to_string(state.selectedteam())}};
            const Entries after = entries();
            for (const char* key : kKeys) {
                EXPECT_TRUE(after.at(key) == before.at(key) || after.at(key) == now.at(key))
                    << key << " holds " << after.at(key);
            }
            if (!failed) {
                EXPECT_EQ(after, now);
                EXPECT_TRUE(reporter.boxes.empty());
                return;
            }
            // A failed read is a missing entry (no box); a failed write shows the warning.
            expectonlywarnings(1);
        };
        const int points = test::sweep(road);
        std::printf("  settings restore, %s: %d failure points\n", start.name, points);
        EXPECT_GE(points, 2) << "the restore reads the file, and writes it when it changes";
    }
}

// A settings file that is a link into another folder, saved with each file operation failing
// in turn: the link stays a link, the file it names holds the old entries or the new ones
// (none where there was no file), and neither folder keeps a temporary file.
TEST(SettingsFaultsThroughALink, TheLinkStaysAndItsFileIsWholeAtEveryFailurePoint) {
#ifdef _WIN32
    // The skip returns from the test at once; the rest of the body is still compiled on Windows
    // and must stay valid there.
    GTEST_SKIP() << "symbolic links need rights most Windows users lack, and mingw's library "
                    "cannot make them";
#endif
    test::ScratchFolder scratch;
    std::filesystem::create_directories(scratch.file("dotfiles"));
    const std::string real = scratch.file("dotfiles/depthpost.ini");
    const std::string link = scratch.file("depthpost.ini");
    // A relative target is resolved from the folder that holds the link, so it names the same file
    // as real, whatever the working directory is.
    std::filesystem::create_symlink("dotfiles/depthpost.ini", link);
    const std::string old = "[league:other]\r\ninpath=/other/\r\n";
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "the linked file exists" : "a dangling link");
        test::RecordingReporter reporter;
        Settings settings(link, reporter);
        test::FaultRoad road;
        road.folders = {scratch.path(), scratch.file("dotfiles")};
        road.prepare = [&] {
            // Only the linked file is reset. The link is made once and never again, so a run that
            // put a plain file in its place would fail the check.
            std::filesystem::remove(real);
            if (exists) test::writefile(real, old);
            reporter.clear();
        };
        road.run = [&] { settings.checkvalid("Spring", "/in/", "/out/", 2); };
        road.check = [&](bool failed) {
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            const std::string now = test::fileexists(real) ? test::readfile(real) : "";
            // The new section goes after the old text, which must stay byte for byte as it was;
            // with a dangling link the section is the whole file.
            const std::string written =
                (exists ? old : "") +
                "[league:spring]\r\nvalidinpath=yes\r\ninpath=/in/\r\nvalidoutpath=yes\r\n"
                "outpath=/out/\r\nvalidlastteam=yes\r\nlastteam=2\r\n";
            if (!failed) {
                EXPECT_EQ(now, written);
                EXPECT_TRUE(reporter.boxes.empty());
                return;
            }
            // Stricter than the entry-by-entry checks above: the whole file is compared, so all
            // six entries arrive together or none does. A missing file counts as empty text.
            EXPECT_TRUE(now == (exists ? old : "") || now == written) << now;
            EXPECT_EQ(reporter.boxes.size(), 1u);
        };
        const int points = test::sweep(road);
        EXPECT_GE(points, 4) << "lock, read and the steps of the write";
    }
}

}  // namespace
}  // namespace dp
