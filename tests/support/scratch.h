// SPDX-License-Identifier: GPL-3.0-or-later
// Test helpers: a scratch folder removed at the end of the test, file access for checking
// results, and a small standard league written with the league builder.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "league/format.h"
#include "league/leaguebuilder.h"

namespace dp::test {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, with a trailing separator ('/'; '\\' on Windows).
    const std::string& path() const { return path_; }
    // The folder + name, each '/' in name written as the platform's separator, so that a test
    // compares with the paths the program makes.
    std::string file(const std::string& name) const;

  private:
    std::string path_;
};

// Writes bytes to path (test set-up; not through the io layer under test).
void writefile(const std::string& path, const std::string& bytes);
// The file's bytes, or "<missing>" when it cannot be read.
std::string readfile(const std::string& path);
bool fileexists(const std::string& path);
// What folder holds: each entry's name and, for a regular file, its bytes ("<link>", "<folder>"
// or "<other>" for anything else), in name order; empty for a folder that is not there.
std::map<std::string, std::string> foldersnapshot(const std::string& folder);

// The files of a backup folder, sorted: the files in it and, of each league's history folder in
// it (NAME.history), whatever is not a whole numbered entry, as "NAME.history/FILE" (a pending
// entry or a temporary file left over). A folder that is not there has none.
std::vector<std::string> backupfolderfiles(const std::string& folder);
// The numbered entries of the history folder NAME.history in folder, sorted.
std::vector<std::string> historyentries(const std::string& folder, const std::string& name);

// True when a and b name the same file as far as their text shows: the same text on Linux;
// on Windows the same but for the letter case of ASCII letters, which Windows ignores.
bool samepath(const std::string& a, const std::string& b);

// Which file path is (its inode; its file index on Windows), 0 when it cannot be learnt.
std::uint64_t fileidentity(const std::string& path);

#ifdef _WIN32
// Under Wine, path (of a drive's folder) through Wine's drive Z:, the Linux root; empty on
// Windows.
std::string winezpath(const std::string& path);
#endif

// Number of file descriptors this process has open.
int openfiledescriptors();

// A league of a few teams with players and a shuffled player-file substitution, described in
// plain terms so tests can change any part before writing it.
struct TestPlayer {
    std::uint16_t id;
    std::uint8_t position;
    std::string first;
    std::string last;
};

struct TestTeam {
    int number;
    std::string name;  // raw name field bytes
    std::uint8_t key;
    RosterIds ids{};
    RosterJerseys jerseys{};
};

struct TestLeague {
    int formatVersion = 3;
    std::uint8_t sizeCode = 0;  // 8 teams
    std::string title = "Test League";
    std::vector<TestTeam> teams;
    std::vector<TestPlayer> players;
    std::uint32_t substitutionSeed = 7;

    std::uint8_t recordSize() const { return formatversion(formatVersion).recordSize; }
    // The builders for this description; callers may add to them before writing.
    LeagueFileBuilder leaguebuilder() const;
    PlayerFileBuilder playerbuilder() const;
    // Writes folder + name + ".lge" and ".pyr"; returns the .lge path.
    std::string write(const std::string& folder, const std::string& name) const;
};

// teams teams of filled players each (ids from 100 on, team t's slot s holds
// 100 + (t - 1) * filled + s - 1), names "First<t>_<s>", "Last<t>_<s>".
TestLeague standardleague(int formatVersion, int teams = 4, int filled = 40);

}  // namespace dp::test
