// SPDX-License-Identifier: GPL-3.0-or-later
// The real depthpost-cli apply, killed with SIGKILL at random moments while it applies 30
// update files to a 30-team league with a player file of 65,000 records. Every run starts from
// the league as a previous run left it, with that run's backups in place. After each kill,
// either the kill came before the new backups were complete (the game files are untouched and
// the previous run's backups, source record included, are intact), or undo brings back both
// game files byte for byte. What a killed run leaves behind (temporary files, an unfinished
// backup) stays for the runs after it, and a last run to its end must clear it away.
//
// DEPTHPOST_CRASH_KILLS (default 200), DEPTHPOST_CRASH_SECONDS (default 150) bound the test;
// DEPTHPOST_CRASH_SEED (default 1) chooses the moments.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/processes.h"
#include "league/leaguefile.h"
#include "league/sampleleague.h"
#include "support/scratch.h"
#include "support/spreadleague.h"
#include "updates/history.h"
#include "updates/programstate.h"
#include "updates/updatefile.h"

namespace dp {
namespace {

using Clock = std::chrono::steady_clock;
using test::readfile;
using test::writefile;

long environmentnumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtol(text, nullptr, 10);
}

using test::finish;
using test::run;
using test::start;

struct GameFiles {
    std::string league;
    std::string player;
    bool operator==(const GameFiles&) const = default;
};

class CrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"league", "first", "in", "backups"}) {
            std::filesystem::create_directories(scratch.file(folder));
        }
        leaguePath = scratch.file("league/crash.lge");
        playerPath = scratch.file("league/crash.pyr");
        writeleague();
        writeupdatefiles();
    }

    // 30 teams of 63 players spread over a player file of 65,000 records.
    void writeleague() {
        const SampleLeague files = test::makelargeleague("Crash League", 5);
        writefile(leaguePath, files.leagueBytes);
        writefile(playerPath, files.playerBytes);
    }

    // first/: team 1's players in reverse order, for the run before the killed ones. in/: every
    // team's players in reverse order, every fifth renamed and moved to another position.
    void writeupdatefiles() {
        ProgramState state;
        ASSERT_EQ(readleaguefile(leaguePath, state.league, state.codes).outcome,
                  OpenOutcome::loaded);
        const std::string bytes = readfile(leaguePath);
        for (int t = 1; t <= 30; ++t) {
            const TeamRecord& team = state.league.team(t);
            const UpdateContents stored = decodeupdatefile(
                std::string_view(bytes).substr(static_cast<std::size_t>(team.rosterPos - 1), 189),
                t, team.keyByte);
            UpdateContents update;
            for (int s = 1; s <= kSlots; ++s) {
                const int from = kSlots + 1 - s;
                const auto i = static_cast<std::size_t>(s);
                const RosterSlot& player = state.league.slot(t, from);
                update.ids[i] = player.playerId;
                update.jerseys[i] = stored.jerseys[static_cast<std::size_t>(from)];
                update.positions[i] = player.positionCode;
                update.firstNames[i] = player.firstName;
                update.lastNames[i] = player.lastName;
            }
            const std::string name = updatefilename("crash", t);
            if (t == 1)
                writefile(scratch.file("first/") + name, encodeupdatefile(update, t, team.keyByte));
            for (int s = 5; s <= kSlots; s += 5) {
                const auto i = static_cast<std::size_t>(s);
                update.positions[i] = static_cast<std::uint8_t>((update.positions[i] + 1) % 15);
                update.lastNames[i] = std::string("Renamed\0\0\0\0\0\0", 13);
            }
            writefile(scratch.file("in/") + name, encodeupdatefile(update, t, team.keyByte));
        }
    }

    GameFiles game() const { return {readfile(leaguePath), readfile(playerPath)}; }
    void setgame(const GameFiles& files) const {
        writefile(leaguePath, files.league);
        writefile(playerPath, files.player);
    }
    std::string backup(const char* suffix) const {
        return readfile(scratch.file("backups/crash") + suffix);
    }
    std::vector<std::string> backupfolder() const {
        return test::backupfolderfiles(scratch.file("backups"));
    }
    std::vector<std::string> history() const {
        return test::historyentries(scratch.file("backups"), "crash");
    }

    std::vector<std::string> command(const char* name, const char* folder = "in") const {
        std::vector<std::string> arguments{DEPTHPOST_BIN_DIR "/depthpost-cli", name, leaguePath,
                                           "--backup-dir", scratch.file("backups")};
        if (std::string(name) == "apply") {
            arguments.push_back("--in");
            arguments.push_back(scratch.file(folder));
        }
        return arguments;
    }

    test::ScratchFolder scratch;
    std::string leaguePath;
    std::string playerPath;
};

TEST_F(CrashTest, EveryKillOfApplyIsUndoneOrLeftTheOldBackupsWhole) {
    const long kills = environmentnumber("DEPTHPOST_CRASH_KILLS", 200);
    const long seconds = environmentnumber("DEPTHPOST_CRASH_SECONDS", 150);
    const long seed = environmentnumber("DEPTHPOST_CRASH_SEED", 1);

    // The previous run: the league before it (its backups) and after it (the killed runs' start).
    const GameFiles original = game();
    ASSERT_EQ(run(command("apply", "first")), 0);
    const GameFiles before = game();
    ASSERT_FALSE(before == original);
    const GameFiles oldBackups{backup(".tbf1"), backup(".tbf2")};
    const std::string oldSource = backup(".tbf1.source");
    ASSERT_TRUE(oldBackups == original);
    // The history after the previous run: its one entry.
    const std::string historyFolder = scratch.file("backups/crash.history");
    ASSERT_EQ(history(), std::vector<std::string>{"run-000001"});
    const std::string firstEntry = readfile(historyFolder + "/run-000001");
    const auto reset = [&] {
        setgame(before);
        writefile(scratch.file("backups/crash.tbf1"), oldBackups.league);
        writefile(scratch.file("backups/crash.tbf2"), oldBackups.player);
        writefile(scratch.file("backups/crash.tbf1.source"), oldSource);
        std::filesystem::remove_all(historyFolder);
        std::filesystem::create_directory(historyFolder);
        writefile(historyFolder + "/run-000001", firstEntry);
    };
    // After the command that follows a killed run: the history holds the previous run and, when
    // the killed run got as far as placing its backups, that run, readable and of the league as
    // it was before it; never a pending entry or a temporary file.
    const auto historywhole = [&](const char* phase) -> std::size_t {
        for (const std::string& name : backupfolder()) {
            EXPECT_FALSE(name.starts_with("crash.history/")) << name << " was left; " << phase;
        }
        const History kept = readhistory(historyFolder);
        EXPECT_TRUE(kept.status && kept.damaged.empty()) << phase;
        const bool oneOrTwo = kept.entries.size() == 1 || kept.entries.size() == 2;
        EXPECT_TRUE(oneOrTwo) << kept.entries.size() << " entries; " << phase;
        if (!oneOrTwo) return 0;
        EXPECT_EQ(kept.entries.back().number, 1);
        if (kept.entries.size() == 2) {
            EXPECT_EQ(kept.entries.front().number, 2);
            EXPECT_EQ(kept.entries.front().leagueBefore, io::contentsprint(before.league));
            EXPECT_EQ(kept.entries.front().playerBefore, io::contentsprint(before.player));
        }
        return kept.entries.size();
    };

    // How long a whole run takes (the median of five), and what it leaves.
    GameFiles after;
    std::vector<long> durations;
    for (int i = 0; i < 5; ++i) {
        reset();
        const auto started = Clock::now();
        ASSERT_EQ(run(command("apply")), 0);
        durations.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count()));
        if (i == 0) after = game();
        ASSERT_TRUE(game() == after);
        ASSERT_TRUE(game() != before);
    }
    std::sort(durations.begin(), durations.end());
    const long duration = durations[durations.size() / 2];

    std::mt19937_64 random(static_cast<std::uint64_t>(seed));
    std::uniform_int_distribution<long> delays(0, duration);
    std::map<std::string, int> phases;
    std::map<std::string, int> left;  // what the killed runs left beside the backups
    long done = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (; done < kills && Clock::now() < deadline; ++done) {
        reset();
        const long delay = delays(random);
        SCOPED_TRACE("kill " + std::to_string(done + 1) + " after " + std::to_string(delay) +
                     " us (seed " + std::to_string(seed) + ")");
        const pid_t pid = start(command("apply"));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        finish(pid);

        std::map<std::string, int> leftovers;
        for (const std::string& name : backupfolder()) {
            if (name.find(".dp-") != std::string::npos)
                leftovers["then a temporary file lay beside them"] = 1;
            if (name.ends_with(".new")) leftovers["then a pending backup lay beside them"] = 1;
            if (name == "crash.history/run-new")
                leftovers["then a pending history entry lay beside them"] = 1;
        }
        for (const auto& [what, one] : leftovers) left[what] += one;

        const GameFiles now = game();
        if (now == before && GameFiles{backup(".tbf1"), backup(".tbf2")} == oldBackups &&
            backup(".tbf1.source") == oldSource) {
            ++phases["before the backups were complete"];
            continue;
        }
        ASSERT_TRUE(now.league.size() == before.league.size() &&
                    now.player.size() == before.player.size())
            << "a game file changed its length";
        const char* phase = now == before  ? "backups complete, nothing written"
                            : now == after ? "all written"
                                           : "while writing";
        ++phases[phase];
        ASSERT_EQ(run(command("undo")), 0) << phase;
        ASSERT_TRUE(game() == before)
            << "undo did not bring back both files byte for byte; " << phase;
        if (historywhole(phase) == 2) ++left["then the history kept the killed run"];
    }
    for (const auto* counts : {&phases, &left}) {
        for (const auto& [what, count] : *counts) std::printf("  %-40s %4d\n", what.c_str(), count);
    }
    std::printf("  %-40s %4ld (a whole run takes %ld us)\n", "kills", done, duration);
    EXPECT_GE(done, kills) << "the time bound of " << seconds << " s came first";

    // A run to its end over whatever the killed runs left: then undo, and nothing is left over.
    reset();
    ASSERT_EQ(run(command("apply")), 0);
    EXPECT_TRUE(game() == after);
    EXPECT_EQ(backupfolder(),
              (std::vector<std::string>{"crash.tbf1", "crash.tbf1.source", "crash.tbf2"}));
    EXPECT_EQ(history(), (std::vector<std::string>{"run-000001", "run-000002"}));
    ASSERT_EQ(run(command("undo")), 0);
    EXPECT_TRUE(game() == before);
    EXPECT_TRUE(backupfolder().empty());
}

// The real depthpost-cli undo, killed at random moments while it writes the backups back into a
// league of 65,000 player records. However far it got, the next undo finishes the job byte for
// byte without asking (the files are neither the update's nor the game's any more), nothing is
// ever left in the league's folder, and no backup is left once an undo has finished.
// DEPTHPOST_UNDO_KILLS (default 60) and DEPTHPOST_CRASH_SEED choose the kills.
TEST_F(CrashTest, EveryKillOfUndoIsFinishedByTheNextUndo) {
    const long kills = environmentnumber("DEPTHPOST_UNDO_KILLS", 60);
    const long seed = environmentnumber("DEPTHPOST_CRASH_SEED", 1);
    const GameFiles before = game();
    ASSERT_EQ(run(command("apply")), 0);
    const GameFiles after = game();
    ASSERT_FALSE(after == before);
    const std::vector<std::string> kept{"crash.tbf1", "crash.tbf1.source", "crash.tbf2"};
    ASSERT_EQ(backupfolder(), kept);
    std::map<std::string, std::string> backups;
    for (const std::string& name : kept) backups[name] = readfile(scratch.file("backups/") + name);
    const auto reset = [&] {
        setgame(after);
        for (const auto& [name, bytes] : backups) writefile(scratch.file("backups/") + name, bytes);
    };
    const auto leaguefolder = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.file("league"))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> gamefiles{"crash.lge", "crash.pyr"};

    std::vector<long> durations;
    for (int i = 0; i < 5; ++i) {
        reset();
        const auto started = Clock::now();
        ASSERT_EQ(run(command("undo")), 0);
        durations.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count()));
        ASSERT_TRUE(game() == before);
    }
    std::sort(durations.begin(), durations.end());
    const long duration = durations[durations.size() / 2];

    std::mt19937_64 random(static_cast<std::uint64_t>(seed));
    std::uniform_int_distribution<long> delays(0, duration);
    long finishedBeforeKill = 0;
    long recovered = 0;
    long done = 0;
    for (; done < kills; ++done) {
        reset();
        const long delay = delays(random);
        SCOPED_TRACE("kill " + std::to_string(done + 1) + " after " + std::to_string(delay) +
                     " us (seed " + std::to_string(seed) + ")");
        const pid_t pid = start(command("undo"));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        ::kill(pid, SIGKILL);
        finish(pid);
        ASSERT_EQ(leaguefolder(), gamefiles) << "something was left in the league's folder";
        if (backupfolder().empty()) {
            ASSERT_TRUE(game() == before) << "the backups went before both files were restored";
            ++finishedBeforeKill;
            continue;
        }
        ASSERT_EQ(run(command("undo")), 0);
        ASSERT_TRUE(game() == before) << "the next undo did not finish byte for byte";
        ASSERT_TRUE(backupfolder().empty());
        ASSERT_EQ(leaguefolder(), gamefiles);
        ++recovered;
    }
    std::printf("  %-40s %4ld (a whole undo takes %ld us)\n", "kills during undo", done, duration);
    std::printf("  %-40s %4ld\n", "finished by the next undo, exactly", recovered);
    std::printf("  %-40s %4ld\n", "done before the kill came", finishedBeforeKill);
    EXPECT_EQ(recovered + finishedBeforeKill, kills);
}

}  // namespace
}  // namespace dp
