// SPDX-License-Identifier: GPL-3.0-or-later
// The real depthpost-cli in a commissioner's world: several runs on one league at once, game
// files behind links, a read-only league folder, files shared through a group, and named pipes
// where files should be.
//
// DEPTHPOST_RACE_ROUNDS (default 100) sets the rounds of each concurrency case.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/processes.h"
#include "league/leaguefile.h"
#include "support/scratch.h"
#include "updates/programstate.h"
#include "updates/runrecord.h"
#include "updates/updatefile.h"

namespace dp {
namespace {

using test::readfile;
using test::writefile;
namespace fs = std::filesystem;

const std::string kCli = DEPTHPOST_BIN_DIR "/depthpost-cli";

struct Pair {
    std::string league;
    std::string player;
    bool operator==(const Pair&) const = default;
};

// Team 1's players in another order, and the name of one of them changed, as owner k sends it:
// what an apply of it leaves does not depend on what the files held before.
std::string updatefor(const ProgramState& state, const std::string& leagueBytes, int k) {
    const TeamRecord& team = state.league.team(1);
    const UpdateContents stored = decodeupdatefile(
        std::string_view(leagueBytes).substr(static_cast<std::size_t>(team.rosterPos - 1), 189), 1,
        team.keyByte);
    UpdateContents update;
    for (int s = 1; s <= kSlots; ++s) {
        const int from = (s - 1 + 7 * k) % kSlots + 1;
        const auto i = static_cast<std::size_t>(s);
        const RosterSlot& player = state.league.slot(1, from);
        update.ids[i] = player.playerId;
        update.jerseys[i] = stored.jerseys[static_cast<std::size_t>(from)];
        update.positions[i] = player.positionCode;
        update.firstNames[i] = player.firstName;
        update.lastNames[i] = player.lastName;
    }
    update.lastNames[1] = std::string("Owner") + static_cast<char>('0' + k) + std::string(7, '\0');
    return encodeupdatefile(update, 1, team.keyByte);
}

class RunsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"league", "backups", "in1", "in2", "in3"}) {
            fs::create_directories(scratch.file(folder));
        }
        leaguePath = test::standardleague(3, 4, 63).write(scratch.file("league/"), "race");
        playerPath = scratch.file("league/race.pyr");
        ProgramState state;
        ASSERT_EQ(readleaguefile(leaguePath, state.league, state.codes).outcome,
                  OpenOutcome::loaded);
        for (int k = 1; k <= 3; ++k) {
            writefile(scratch.file("in" + std::to_string(k) + "/race.D01"),
                      updatefor(state, readfile(leaguePath), k));
        }
    }

    Pair game() const { return {readfile(leaguePath), readfile(playerPath)}; }
    void setgame(const Pair& pair) const {
        writefile(leaguePath, pair.league);
        writefile(playerPath, pair.player);
    }
    void clearbackups() const {
        fs::remove_all(scratch.file("backups"));
        fs::create_directories(scratch.file("backups"));
    }
    std::vector<std::string> apply(int k) const {
        return {kCli,
                "apply",
                leaguePath,
                "--backup-dir",
                scratch.file("backups"),
                "--in",
                scratch.file("in" + std::to_string(k))};
    }
    std::vector<std::string> undo() const {
        return {kCli, "undo", leaguePath, "--backup-dir", scratch.file("backups")};
    }

    test::ScratchFolder scratch;
    std::string leaguePath;
    std::string playerPath;
};

long rounds() {
    const char* text = std::getenv("DEPTHPOST_RACE_ROUNDS");
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : 100;
}

// Runs started together on one league and one backup folder. After each round the files must
// be what the successful runs leave one after the other in some order, and undo must then bring
// back exactly the files before the run that completed last (or refuse, changing nothing, when
// that run was an undo); a pair of files that no such order gives is a mixed pair.
TEST_F(RunsTest, ConcurrentAppliesAndUndoRunOneAfterTheOther) {
    // What apply k leaves, from the files as they start.
    const Pair start = game();
    std::map<int, Pair> applied;
    for (int k = 1; k <= 3; ++k) {
        setgame(start);
        clearbackups();
        ASSERT_EQ(test::run(apply(k)), 0);
        applied[k] = game();
        ASSERT_FALSE(applied[k] == start);
    }
    for (int j = 1; j <= 3; ++j) {
        for (int k = j + 1; k <= 3; ++k) ASSERT_FALSE(applied[j] == applied[k]);
    }
    // The state of the league: its files, and the files its backups hold (if any).
    struct World {
        Pair files;
        bool backedUp = false;
        Pair backups;
    };
    constexpr int kUndo = 0;  // a run that is an undo; k > 0 is apply k
    const auto step = [&](World world, int run) {
        if (run == kUndo) {
            if (world.backedUp) world = World{world.backups, false, {}};
        } else {
            world = World{applied[run], true, world.files};
        }
        return world;
    };
    const std::vector<Pair> whole{start, applied[1], applied[2], applied[3]};
    const auto iswhole = [&](const Pair& pair) {
        return std::find(whole.begin(), whole.end(), pair) != whole.end();
    };

    struct Case {
        const char* name;
        std::vector<int> runs;
        bool earlierRun;  // the league starts after apply 1, with its backups
    };
    const Case cases[] = {
        {"two applies at once", {2, 3}, false},
        {"three applies at once", {1, 2, 3}, false},
        {"an apply and an undo at once", {2, kUndo}, true},
    };
    // The backups apply 1 leaves, for the case that starts after it.
    setgame(start);
    clearbackups();
    ASSERT_EQ(test::run(apply(1)), 0);
    std::map<std::string, std::string> earlierBackups;
    for (const auto& entry : fs::directory_iterator(scratch.file("backups"))) {
        if (entry.is_directory()) continue;  // the history: these runs are about the pair
        earlierBackups[entry.path().filename().string()] = readfile(entry.path().string());
    }

    const long total = rounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long mixed = 0;
        long unexplained = 0;
        std::map<std::string, long> outcomes;
        for (long round = 0; round < total; ++round) {
            SCOPED_TRACE("round " + std::to_string(round + 1));
            World world;
            clearbackups();
            if (c.earlierRun) {
                setgame(applied[1]);
                for (const auto& [name, bytes] : earlierBackups) {
                    writefile(scratch.file("backups/") + name, bytes);
                }
                world = World{applied[1], true, start};
            } else {
                setgame(start);
                world = World{start, false, {}};
            }
            std::vector<pid_t> pids;
            for (int run : c.runs) pids.push_back(test::start(run == kUndo ? undo() : apply(run)));
            std::vector<int> succeeded;
            for (std::size_t i = 0; i < pids.size(); ++i) {
                const int code = test::finish(pids[i]);
                ASSERT_TRUE(code == 0 || code == 1) << "exit " << code;
                if (code == 0) succeeded.push_back(c.runs[i]);
            }
            const Pair after = game();
            const int undoCode = test::run(undo());
            const Pair undone = game();
            ASSERT_TRUE(undoCode == 0 || undoCode == 1) << "undo exit " << undoCode;
            if (!iswhole(after) || !iswhole(undone)) ++mixed;

            // Some order of the runs that succeeded must explain both what they left and what
            // undo did with it.
            std::sort(succeeded.begin(), succeeded.end());
            bool explained = false;
            do {
                World w = world;
                for (int run : succeeded) w = step(w, run);
                if (!(w.files == after)) continue;
                const World u = step(w, kUndo);
                if (w.backedUp ? undoCode == 0 && u.files == undone
                               : undoCode == 1 && undone == after) {
                    explained = true;
                }
            } while (!explained && std::next_permutation(succeeded.begin(), succeeded.end()));
            if (!explained) ++unexplained;
            ++outcomes[std::to_string(succeeded.size()) + " of " + std::to_string(c.runs.size()) +
                       " runs went through"];
        }
        std::printf("  %s: %ld rounds, %ld mixed pairs, %ld unexplained\n", c.name, total, mixed,
                    unexplained);
        for (const auto& [what, count] : outcomes)
            std::printf("    %-30s %4ld\n", what.c_str(), count);
        EXPECT_EQ(mixed, 0);
        EXPECT_EQ(unexplained, 0);
    }
}

// Apply, then undo, with the game files reached through links, in a folder the user may not
// write, and shared through a group: afterwards the real files (every name of them) hold their
// bytes from before, keep their mode, owner and group, links stay links, and neither folder
// gained a file.
TEST_F(RunsTest, UndoRestoresThroughLinksAndKeepsModeOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    const passwd* nobody = ::getpwnam("nobody");
    const group* users = ::getgrnam("users");
    if (nobody == nullptr || users == nullptr) GTEST_SKIP() << "no user nobody or group users";
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    // nobody must be able to reach the program it runs, which the build folder need not allow
    // (a clone in a home of mode 0700): it runs a copy in the scratch folder, when nobody can
    // enter that.
    for (fs::path folder = scratch.path(); !folder.empty(); folder = folder.parent_path()) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && (info.st_mode & S_IXOTH) == 0) {
            GTEST_SKIP() << "other users cannot enter " << folder.string()
                         << ", which holds the scratch folder: set TMPDIR to a folder they can";
        }
        if (folder == folder.root_path()) break;
    }
    const std::string cli = scratch.file("bin/depthpost-cli");
    fs::create_directories(scratch.file("bin"));
    fs::copy_file(kCli, cli);
    fs::permissions(scratch.file("bin"), fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
    const Pair start = game();
    const test::RunAs asNobody{nobody->pw_uid, nobody->pw_gid, {}};
    const test::RunAs asMember{nobody->pw_uid, nobody->pw_gid, {users->gr_gid}};

    struct Case {
        const char* name;
        const test::RunAs* as;
        // Sets the league up in folder "case/" and returns the path the commands are given and
        // every name of the two files (league names first).
        std::function<std::vector<std::string>(const std::string& folder)> setup;
        int expectedNames;
    };
    const auto place = [&](const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        writefile(path, bytes);
    };
    const Case cases[] = {
        {"symbolic links to the game's own folder", nullptr,
         [&](const std::string& folder) {
             place(folder + "game/race.lge", start.league);
             place(folder + "game/race.pyr", start.player);
             fs::create_directories(folder + "linked");
             fs::create_symlink(folder + "game/race.lge", folder + "linked/race.lge");
             fs::create_symlink("../game/race.pyr", folder + "linked/race.pyr");
             return std::vector<std::string>{folder + "linked/race.lge", folder + "game/race.lge",
                                             folder + "linked/race.pyr", folder + "game/race.pyr"};
         },
         4},
        {"hard links", nullptr,
         [&](const std::string& folder) {
             place(folder + "league/race.lge", start.league);
             place(folder + "league/race.pyr", start.player);
             fs::create_directories(folder + "other");
             fs::create_hard_link(folder + "league/race.lge", folder + "other/copy.lge");
             fs::create_hard_link(folder + "league/race.pyr", folder + "other/copy.pyr");
             return std::vector<std::string>{folder + "league/race.lge", folder + "other/copy.lge",
                                             folder + "league/race.pyr", folder + "other/copy.pyr"};
         },
         4},
        {"a read-only league folder with writable files", &asNobody,
         [&](const std::string& folder) {
             place(folder + "league/race.lge", start.league);
             place(folder + "league/race.pyr", start.player);
             for (const char* name : {"league/race.lge", "league/race.pyr", "league"}) {
                 ::chown((folder + name).c_str(), nobody->pw_uid, nobody->pw_gid);
             }
             ::chmod((folder + "league").c_str(), 0555);
             return std::vector<std::string>{folder + "league/race.lge",
                                             folder + "league/race.pyr"};
         },
         2},
        {"files of mode 664 shared through the group users", &asMember,
         [&](const std::string& folder) {
             place(folder + "league/race.lge", start.league);
             place(folder + "league/race.pyr", start.player);
             for (const char* name : {"league/race.lge", "league/race.pyr"}) {
                 ::chown((folder + name).c_str(), 0, users->gr_gid);
                 ::chmod((folder + name).c_str(), 0664);
             }
             return std::vector<std::string>{folder + "league/race.lge",
                                             folder + "league/race.pyr"};
         },
         2},
    };
    int passed = 0;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = scratch.file("case" + std::to_string(++index) + "/");
        fs::create_directories(folder + "backups");
        ::chmod(folder.c_str(), 0755);
        // The backup folder is the runner's own: a folder of another user's is refused.
        if (c.as != nullptr) ::chown((folder + "backups").c_str(), nobody->pw_uid, nobody->pw_gid);
        const std::vector<std::string> names = c.setup(folder);
        ASSERT_EQ(static_cast<int>(names.size()), c.expectedNames);
        const auto listing = [&] {
            std::vector<std::string> all;
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (entry.path().string().find("/backups") == std::string::npos) {
                    all.push_back(entry.path().string());
                }
            }
            std::sort(all.begin(), all.end());
            return all;
        };
        struct Stat {
            mode_t mode;
            uid_t uid;
            gid_t gid;
            bool link;
            bool operator==(const Stat&) const = default;
        };
        const auto stats = [&] {
            std::vector<Stat> all;
            for (const std::string& name : names) {
                struct stat info {};
                struct stat linkinfo {};
                ::stat(name.c_str(), &info);
                ::lstat(name.c_str(), &linkinfo);
                all.push_back({info.st_mode, info.st_uid, info.st_gid, S_ISLNK(linkinfo.st_mode)});
            }
            return all;
        };
        const std::vector<std::string> filesBefore = listing();
        const std::vector<Stat> statsBefore = stats();
        const std::string given = names.front();
        const std::vector<std::string> backups{"--backup-dir", folder + "backups"};
        std::vector<std::string> applying{cli, "apply", given, "--in", scratch.file("in2")};
        applying.insert(applying.end(), backups.begin(), backups.end());
        std::vector<std::string> undoing{cli, "undo", given};
        undoing.insert(undoing.end(), backups.begin(), backups.end());

        ASSERT_EQ(test::run(applying, c.as), 0);
        const std::size_t half = names.size() / 2;
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_NE(readfile(names[i]), i < half ? start.league : start.player)
                << names[i] << " did not get the update";
        }
        ASSERT_EQ(test::run(undoing, c.as), 0);
        bool restored = true;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const bool same = readfile(names[i]) == (i < half ? start.league : start.player);
            EXPECT_TRUE(same) << names[i] << " was not restored byte for byte";
            restored &= same;
        }
        EXPECT_TRUE(stats() == statsBefore) << "mode, owner, group or a link changed";
        EXPECT_EQ(listing(), filesBefore) << "a file was made or removed beside the game files";
        EXPECT_TRUE(test::backupfolderfiles(folder + "backups").empty());
        if (restored && stats() == statsBefore && listing() == filesBefore) ++passed;
    }
    std::printf("  link and permission cases passed: %d of %zu\n", passed, std::size(cases));
}

// A named pipe where a game file, an update file or the league's own file should be: every
// command refuses at once with exit 1 instead of waiting for a writer.
TEST_F(RunsTest, NamedPipesAreRefusedAtOnce) {
    const Pair start = game();
    struct Case {
        const char* name;
        std::string pipe;
        std::vector<std::string> arguments;
    };
    const std::string backups = scratch.file("backups");
    const Case cases[] = {
        {"league file given",
         scratch.file("pipe/race.lge"),
         {kCli, "info", scratch.file("pipe/race.lge")}},
        {"player file", playerPath, {kCli, "apply", leaguePath, "--backup-dir", backups}},
        {"update file",
         scratch.file("in1/race.D02"),
         {kCli, "view", leaguePath, "--team", "2", "--in", scratch.file("in1")}},
        {"league file to apply to",
         leaguePath,
         {kCli, "apply", leaguePath, "--backup-dir", backups}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setgame(start);
        fs::create_directories(fs::path(c.pipe).parent_path());
        fs::remove(c.pipe);
        ASSERT_EQ(::mkfifo(c.pipe.c_str(), 0644), 0);
        const pid_t pid = test::start(c.arguments);
        const int code = test::finishwithin5s(pid);
        EXPECT_NE(code, -3) << "did not return within 5 s";
        EXPECT_EQ(code, 1);
        fs::remove(c.pipe);
    }
}

// Output is part of the result: depthpost-cli apply with its stdout on a pipe whose reader has
// gone (as under "| head -1") or on a full disk. The run is never cut short by it (it goes to its
// end: the league updated and its record done), and the exit code says that its output was lost.
TEST_F(RunsTest, LostOutputFailsTheCommandButNeverCutsTheRunShort) {
    struct Case {
        const char* name;
        bool closedPipe;  // else /dev/full
    };
    const Pair before{readfile(leaguePath), readfile(playerPath)};
    for (const Case& c : {Case{"a pipe whose reader has gone", true}, Case{"a full disk", false}}) {
        SCOPED_TRACE(c.name);
        writefile(leaguePath, before.league);
        writefile(playerPath, before.player);
        fs::remove_all(scratch.file("backups"));
        int out = -1;
        if (c.closedPipe) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            ::close(ends[0]);
            out = ends[1];
        } else {
            out = ::open("/dev/full", O_WRONLY);
        }
        ASSERT_GE(out, 0);
        const std::string errPath = scratch.file("err.txt");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(out, 1);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            const std::string in = scratch.file("in1/");
            const std::string backups = scratch.file("backups/");
            const char* argv[] = {kCli.c_str(), "apply",        leaguePath.c_str(), "--in",
                                  in.c_str(),   "--backup-dir", backups.c_str(),    nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(out);
        EXPECT_EQ(test::finish(pid), 1)
            << "lost output reported as success (or a signal): " << readfile(errPath);
        EXPECT_NE(readfile(errPath).find("the output could not be written"), std::string::npos)
            << readfile(errPath);
        EXPECT_NE(readfile(leaguePath), before.league) << "the run was cut short";
        const std::optional<RunRecord> record =
            parserecord(readfile(scratch.file("backups/race.tbf1.source")));
        ASSERT_TRUE(record) << "the run did not finish";
        EXPECT_EQ(record->stage, RunStage::done);
    }
}

}  // namespace
}  // namespace dp
