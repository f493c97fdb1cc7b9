// SPDX-License-Identifier: GPL-3.0-or-later
// What another local user can make the real depthpost-cli do by planting files in a backup
// folder it uses: nothing. Each case plants records and backups (as another user would: owned by
// a uid that is not the runner's) or a folder others can write, then runs every command that
// reads the backup folder; none may write anything but its own league (and here not even that),
// copy a private file out, hang, or say it succeeded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli/processes.h"
#include "io/files.h"
#include "support/scratch.h"

namespace dp {
namespace {

using test::readfile;
using test::writefile;
namespace fs = std::filesystem;

const std::string kCli = DEPTHPOST_BIN_DIR "/depthpost-cli";

// The uid of the user who plants the files: any uid that is not the runner's.
constexpr uid_t kOtherUser = 4242;

std::string record(const std::string& stage, const std::string& league, const std::string& player) {
    return "DepthPost update record 1\nstage " + stage + "\nleague " + league + "\nplayer " +
           player + "\nbefore unknown unknown\nafter unknown unknown\nend\n";
}

class PlantedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
        fs::create_directories(scratch.file("league"));
        fs::create_directories(scratch.file("in"));
        fs::create_directories(scratch.file("home"));
        ::chmod(scratch.file("home").c_str(), 0700);
        leaguePath = test::standardleague(3, 4, 63).write(scratch.file("league/"), "spring");
        playerPath = scratch.file("league/spring.pyr");
        league = readfile(leaguePath);
        player = readfile(playerPath);
        // The runner's own files that a planted record or backup aims at.
        profile = scratch.file("home/profile");
        secret = scratch.file("home/secret");
        writefile(profile, "the runner's profile\n");
        writefile(secret, "the runner's secret\n");
        ::chmod(secret.c_str(), 0600);
        // The other user's file, writable by everyone, that a record names to copy a secret to.
        drop = scratch.file("drop");
        writefile(drop, "");
        ::chmod(drop.c_str(), 0666);
        ::lchown(drop.c_str(), kOtherUser, kOtherUser);
    }

    // Makes the backup folder with mode and owner (afresh).
    std::string folder(mode_t mode, uid_t owner) const {
        const std::string backups = scratch.file("backups");
        fs::remove_all(backups);
        fs::create_directories(backups);
        ::chmod(backups.c_str(), mode);
        ::lchown(backups.c_str(), owner, owner);
        return backups + "/";
    }

    // Writes a file as the other user would have.
    static void plant(const std::string& path, const std::string& bytes, uid_t owner) {
        writefile(path, bytes);
        ::lchown(path.c_str(), owner, owner);
    }

    test::ScratchFolder scratch;
    std::string leaguePath;
    std::string playerPath;
    std::string league;
    std::string player;
    std::string profile;
    std::string secret;
    std::string drop;
};

TEST_F(PlantedTest, NoPlantedFileMakesACommandWriteElsewhere) {
    struct Case {
        const char* name;
        mode_t mode;        // the backup folder's
        bool othersFolder;  // owned by the other user
        std::function<void(const std::string& backups)> plant;
        const char* said;  // in the refusal
        // In a dry run's, when it differs: a dry run looks at the records, not the backups.
        const char* dryRunSaid = nullptr;
    };
    const std::string restoring = record("restoring", profile, profile);
    const Case cases[] = {
        {"a folder of another user's", 0755, true,
         [&](const std::string& b) {
             plant(b + "spring.tbf1", "planted", kOtherUser);
             plant(b + "spring.tbf2", "planted", kOtherUser);
             plant(b + "spring.tbf1.source", restoring, kOtherUser);
         },
         "belongs to another user"},
        {"a folder everyone can write", 0777, false,
         [&](const std::string& b) {
             plant(b + "spring.tbf1", "planted", kOtherUser);
             plant(b + "spring.tbf2", "planted", kOtherUser);
             plant(b + "spring.tbf1.source", restoring, kOtherUser);
         },
         "chmod go-w"},
        {"an undo's record and backups of another user's in a sticky folder", 01777, false,
         [&](const std::string& b) {
             plant(b + "spring.tbf1", "planted", kOtherUser);
             plant(b + "spring.tbf2", "planted", kOtherUser);
             plant(b + "spring.tbf1.source", restoring, kOtherUser);
         },
         "it belongs to another user"},
        {"a cut-off run's record of another user's in a sticky folder", 01777, false,
         [&](const std::string& b) {
             plant(b + "spring.tbf1.new", "planted", kOtherUser);
             plant(b + "spring.tbf2.new", "planted", kOtherUser);
             plant(b + "spring.tbf1.source.new", record("writing", profile, profile), kOtherUser);
         },
         "it belongs to another user"},
        {"backups linked to a private file, the record naming the other user's file", 01777, false,
         [&](const std::string& b) {
             fs::create_symlink(secret, b + "spring.tbf1");
             fs::create_symlink(secret, b + "spring.tbf2");
             ::lchown((b + "spring.tbf1").c_str(), kOtherUser, kOtherUser);
             ::lchown((b + "spring.tbf2").c_str(), kOtherUser, kOtherUser);
             plant(b + "spring.tbf1.source", record("restoring", drop, drop), kOtherUser);
         },
         "belongs to another user"},
        {"a record that is a link to the runner's own file", 01777, false,
         [&](const std::string& b) {
             const std::string own = scratch.file("home/own-record");
             writefile(own, restoring);
             fs::create_symlink(own, b + "spring.tbf1.source");
             plant(b + "spring.tbf1", "planted", 0);
             plant(b + "spring.tbf2", "planted", 0);
         },
         "it is a symbolic link"},
        {"a backup that is a hard link of a private file, under a record of this league", 01777,
         false,
         [&](const std::string& b) {
             fs::create_hard_link(secret, b + "spring.tbf1.new");
             plant(b + "spring.tbf2.new", "planted", 0);
             plant(b + "spring.tbf1.source.new",
                   record("writing", fs::canonical(leaguePath).string(),
                          fs::canonical(playerPath).string()),
                   0);
         },
         "it has other names", "This dry run changed nothing."},
        {"a named pipe for a record", 01777, false,
         [&](const std::string& b) {
             ::mkfifo((b + "spring.tbf1.source").c_str(), 0666);
             plant(b + "spring.tbf1", "planted", 0);
             plant(b + "spring.tbf2", "planted", 0);
         },
         "it is not a regular file"},
        {"a folder for a record", 01777, false,
         [&](const std::string& b) {
             fs::create_directories(b + "spring.tbf1.source");
             plant(b + "spring.tbf1", "planted", 0);
             plant(b + "spring.tbf2", "planted", 0);
         },
         "it is a folder"},
        // In the runner's own folder: records it may have written itself, of another league.
        {"the runner's record of another league of the name", 0700, false,
         [&](const std::string& b) {
             const std::string other = scratch.file("home/spring.lge");
             writefile(other, "another league");
             writefile(scratch.file("home/spring.pyr"), "its players");
             plant(b + "spring.tbf1", "planted", 0);
             plant(b + "spring.tbf2", "planted", 0);
             plant(b + "spring.tbf1.source",
                   record("restoring", other, scratch.file("home/spring.pyr")), 0);
         },
         "these backups are of an update run of"},
        {"a relative path", 0700, false,
         [&](const std::string& b) {
             plant(b + "spring.tbf1", "planted", 0);
             plant(b + "spring.tbf2", "planted", 0);
             plant(b + "spring.tbf1.source", record("restoring", "spring.lge", "spring.pyr"), 0);
         },
         "these backups are of an update run of"},
        {"a path cut short by %00", 0700, false,
         [&](const std::string& b) {
             plant(b + "spring.tbf1", "planted", 0);
             plant(b + "spring.tbf2", "planted", 0);
             plant(b + "spring.tbf1.source",
                   record("restoring", leaguePath + "%00x", playerPath + "%00x"), 0);
         },
         "these backups are of an update run of"},
    };
    struct Command {
        const char* name;
        std::vector<std::string> extra;
    };
    const Command commands[] = {
        {"apply", {"apply", leaguePath, "--in", scratch.file("in")}},
        {"apply --dry-run", {"apply", leaguePath, "--in", scratch.file("in"), "--dry-run"}},
        {"undo", {"undo", leaguePath}},
        {"undo --force", {"undo", leaguePath, "--force"}},
    };
    const std::string errors = scratch.file("errors");
    for (const Case& c : cases) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(c.name) + ", " + command.name);
            const std::string backups = folder(c.mode, c.othersFolder ? kOtherUser : 0);
            c.plant(backups);
            const auto planted = test::foldersnapshot(backups);
            std::vector<std::string> arguments{kCli};
            arguments.insert(arguments.end(), command.extra.begin(), command.extra.end());
            arguments.insert(arguments.end(), {"--backup-dir", backups});
            const int code = test::finishwithin5s(test::start(arguments, nullptr, errors));
            EXPECT_EQ(code, 1) << readfile(errors);
            const bool dry = std::string(command.name) == "apply --dry-run";
            const char* said = dry && c.dryRunSaid != nullptr ? c.dryRunSaid : c.said;
            EXPECT_NE(readfile(errors).find(said), std::string::npos) << readfile(errors);
            EXPECT_EQ(readfile(profile), "the runner's profile\n");
            EXPECT_EQ(readfile(secret), "the runner's secret\n");
            EXPECT_EQ(readfile(drop), "") << "a private file was copied out";
            EXPECT_TRUE(readfile(leaguePath) == league && readfile(playerPath) == player)
                << "the league was changed";
            EXPECT_TRUE(test::foldersnapshot(backups) == planted)
                << "what was planted was used or moved";
        }
    }
}

}  // namespace
}  // namespace dp
