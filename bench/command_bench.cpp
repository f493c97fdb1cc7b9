// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli's commands as whole processes on the 30-team benchmark league, each beside
// the plain work it must do, done by a bare process of its own (plainwork, built beside this
// program): reading both game files, writing one update file, listing a folder, restoring
// the backups. And the window program's start, shown on the offscreen platform, beside a
// window of a menu, a label and a status line (window_measure, when the window program is
// built). The programs are found in this program's folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchleague.h"
#include "io/files.h"

extern char** environ;

namespace {

using dp::bench::benchleague;

// Runs a program (stdout and stderr to /dev/null) and waits for it; false when it cannot be
// started or does not end with status 0.
bool run(std::vector<std::string> arguments, bool offscreen = false) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) variables.emplace_back(*v);
    if (offscreen) variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string program(const char* name) {
    return dp::io::programfolder() + name;
}

// Where the commands find their files: the 30 update files in "in/", the same beside 10,000
// other files in "crowd/", the update files written to "out/", the backups in "backups/".
struct Places {
    std::string in, crowd, out, backups, cli, plain;
    std::string leagueCopy, playerCopy;  // the league as written, restored before every apply
    std::vector<std::string> updateFiles;
};

const Places& places() {
    static const Places p = [] {
        const auto& league = benchleague();
        Places s{league.folder + "in/",
                 league.folder + "crowd/",
                 league.folder + "out/",
                 league.folder + "backups/",
                 program("depthpost-cli"),
                 program("plainwork"),
                 {},
                 {},
                 {}};
        dp::bench::writeupdatefiles(s.in);
        dp::bench::writeupdatefiles(s.crowd);
        for (int i = 0; i < 10000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "other%05d.txt", i);
            if (!dp::io::writewholefile(s.crowd + name, "x")) std::abort();
        }
        if (!dp::io::makefolders(s.out) || !dp::io::makefolders(s.backups) ||
            !dp::io::readwholefile(league.leaguePath, s.leagueCopy) ||
            !dp::io::readwholefile(league.playerPath, s.playerCopy) ||
            !dp::io::listfolder(s.in, "bench.D??", s.updateFiles)) {
            std::abort();
        }
        for (std::string& name : s.updateFiles) name = s.in + name;
        return s;
    }();
    return p;
}

// The league as written, in place (the same files: the backup record names them).
void restoreleague() {
    const Places& p = places();
    const auto& league = benchleague();
    if (!dp::io::overwritefile(league.leaguePath, p.leagueCopy) ||
        !dp::io::overwritefile(league.playerPath, p.playerCopy)) {
        std::abort();
    }
}

// Times the program run with arguments; prepare (not timed) runs before each.
template <typename Prepare>
void timed(benchmark::State& state, const std::vector<std::string>& arguments, Prepare prepare,
           bool offscreen = false) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        if (!run(arguments, offscreen)) {
            state.SkipWithError(("failed: " + arguments[0] + " " + arguments[1]).c_str());
            break;
        }
    }
}
void timed(benchmark::State& state, const std::vector<std::string>& arguments,
           bool offscreen = false) {
    for (auto _ : state) {
        if (!run(arguments, offscreen)) {
            state.SkipWithError(("failed: " + arguments[0] + " " + arguments[1]).c_str());
            break;
        }
    }
}

// depthpost-cli COMMAND LEAGUE OPTIONS...
std::vector<std::string> cli(const std::string& command,
                             const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments{places().cli, command, benchleague().leaguePath};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

// The baseline's reading step: both game files, then extra.
std::vector<std::string> plainread(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments{places().plain, "read", benchleague().leaguePath,
                                       benchleague().playerPath};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

void BM_PlainProcessReadingBothFiles(benchmark::State& state) {
    timed(state, plainread());
}
BENCHMARK(BM_PlainProcessReadingBothFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's start alone: what every command costs before its work.
void BM_CliVersion(benchmark::State& state) {
    timed(state, {places().cli, "--version"});
}
BENCHMARK(BM_CliVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliInfo(benchmark::State& state) {
    timed(state, cli("info"));
}
BENCHMARK(BM_CliInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliView(benchmark::State& state) {
    timed(state, cli("view", {"--team", "2", "--in", places().in}));
}
BENCHMARK(BM_CliView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWorkOfView(benchmark::State& state) {
    timed(state, plainread({places().in + "bench.D02"}));
}
BENCHMARK(BM_PlainWorkOfView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliCreate(benchmark::State& state) {
    timed(state, cli("create", {"--team", "2", "--out", places().out}));
}
BENCHMARK(BM_CliCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWorkOfCreate(benchmark::State& state) {
    std::vector<std::string> arguments = plainread();
    arguments.insert(arguments.end(), {"--", "write", places().out + "bench.D02", "1890"});
    timed(state, arguments);
}
BENCHMARK(BM_PlainWorkOfCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliScanAmongTenThousandFiles(benchmark::State& state) {
    timed(state, cli("scan", {"--in", places().crowd}));
}
BENCHMARK(BM_CliScanAmongTenThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWorkOfScan(benchmark::State& state) {
    std::vector<std::string> arguments = plainread();
    arguments.insert(arguments.end(), {"--", "list", places().crowd, "bench.D", "2"});
    timed(state, arguments);
}
BENCHMARK(BM_PlainWorkOfScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliApplyDryRun(benchmark::State& state) {
    timed(state,
          cli("apply", {"--in", places().in, "--backup-dir", places().backups, "--dry-run"}));
}
BENCHMARK(BM_CliApplyDryRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWorkOfDryRun(benchmark::State& state) {
    timed(state, plainread(places().updateFiles));
}
BENCHMARK(BM_PlainWorkOfDryRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliApply(benchmark::State& state) {
    timed(state, cli("apply", {"--in", places().in, "--backup-dir", places().backups}),
          restoreleague);
}
BENCHMARK(BM_CliApply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliApplyJson(benchmark::State& state) {
    timed(state, cli("apply", {"--in", places().in, "--backup-dir", places().backups, "--json"}),
          restoreleague);
}
BENCHMARK(BM_CliApplyJson)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliUndo(benchmark::State& state) {
    const std::vector<std::string> apply =
        cli("apply", {"--in", places().in, "--backup-dir", places().backups});
    timed(state, cli("undo", {"--backup-dir", places().backups}), [&] {
        restoreleague();
        if (!run(apply)) std::abort();
    });
}
BENCHMARK(BM_CliUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both backups written back over the game files in place and flushed, then deleted.
void BM_PlainWorkOfUndo(benchmark::State& state) {
    const Places& p = places();
    const auto& league = benchleague();
    const std::string leagueBackup = p.backups + "plain.tbf1";
    const std::string playerBackup = p.backups + "plain.tbf2";
    timed(state,
          {p.plain, "restore", leagueBackup, league.leaguePath, playerBackup, league.playerPath},
          [&] {
              if (!dp::io::writewholefile(leagueBackup, p.leagueCopy) ||
                  !dp::io::writewholefile(playerBackup, p.playerCopy)) {
                  std::abort();
              }
          });
}
BENCHMARK(BM_PlainWorkOfUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowStart(benchmark::State& state) {
    if (!dp::io::isregularfile(program("window_measure"))) {
        state.SkipWithError("the window program is not built");
        return;
    }
    timed(state, {program("window_measure"), "frmmain"}, true);
}
BENCHMARK(BM_WindowStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWindowStart(benchmark::State& state) {
    if (!dp::io::isregularfile(program("window_measure"))) {
        state.SkipWithError("the window program is not built");
        return;
    }
    timed(state, {program("window_measure"), "plain"}, true);
}
BENCHMARK(BM_PlainWindowStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
