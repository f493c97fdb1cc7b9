// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli's commands as whole processes on the 30-team benchmark league, each beside a
// small C program of its own that does the command's necessary work and nothing more (the
// baseline_* programs, built from bench/baseline/ beside this program, statically linked where
// the build can): reading both game files, writing one update file, listing a folder, the
// update run with its backups and record, the undo. A streaming read of both files through a
// 64 KB buffer is the physical limit of any reading command. And the window program's start,
// shown on the offscreen platform, beside a window of a menu, a label and a status line, and
// under X with the league opened, beside that window reading both files (window_measure, when
// the window program is built; X when scripts/bench found Xvfb).
//
// Every process benchmark also reports the peak resident memory of the program it runs
// (counter peak_rss_kb, measured by baseline_peakrss), so that the commands' memory can be set
// beside the baselines'. The programs are found in this program's folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchleague.h"
#include "io/files.h"
#include "io/places.h"

extern char** environ;

namespace {

using dp::bench::benchleague;

// Where a window program draws: as this program's environment says, on Qt's offscreen
// platform, or on the X server that scripts/bench started (DEPTHPOST_BENCH_X_DISPLAY).
enum class Screen { inherited, offscreen, x };

const char* xdisplay() {
    return std::getenv("DEPTHPOST_BENCH_X_DISPLAY");
}

// Runs a program (stdout to out, stderr to err, both /dev/null unless given) and waits for it;
// true when it started and ended with status 0.
bool run(std::vector<std::string> arguments, Screen screen = Screen::inherited,
         const std::string& out = "/dev/null", const std::string& err = "/dev/null") {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string variable = *v;
        if (screen != Screen::inherited &&
            (variable.rfind("QT_QPA_PLATFORM=", 0) == 0 || variable.rfind("DISPLAY=", 0) == 0)) {
            continue;
        }
        variables.push_back(variable);
    }
    if (screen == Screen::offscreen) variables.emplace_back("QT_QPA_PLATFORM=offscreen");
    if (screen == Screen::x && xdisplay() != nullptr) {
        variables.emplace_back("QT_QPA_PLATFORM=xcb");
        variables.emplace_back(std::string("DISPLAY=") + xdisplay());
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
// other files in "crowd/", the update files written to "out/", the backups in "backups/"; the
// byte runs a real update run changes in "changes" (for baseline_apply).
struct Places {
    std::string in, crowd, out, backups, cli, changes;
    std::string leagueCopy, playerCopy;  // the league as written, restored before every apply
};

// The league as written, in place (the same files: the backup record names them).
void restoreleague(const Places& p) {
    const auto& league = benchleague();
    if (!dp::io::overwritefile(league.leaguePath, p.leagueCopy) ||
        !dp::io::overwritefile(league.playerPath, p.playerCopy)) {
        std::abort();
    }
}

// The runs of bytes in which after differs from before, runs less than 16 bytes apart joined
// (as the update run joins them into one write), as baseline_apply reads them.
std::string changedruns(char which, const std::string& before, const std::string& after) {
    std::string out;
    const std::size_t size = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < size;) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        for (std::size_t same = 0; end < size && same < 16; ++end) {
            same = before[end] == after[end] ? same + 1 : 0;
        }
        while (before[end - 1] == after[end - 1]) --end;
        out += which + (" " + std::to_string(i) + " " + std::to_string(end - i) + "\n");
        out.append(after, i, end - i);
        i = end;
    }
    return out;
}

const Places& places() {
    static const Places p = [] {
        const auto& league = benchleague();
        Places s{league.folder + "in/",
                 league.folder + "crowd/",
                 league.folder + "out/",
                 league.folder + "backups/",
                 program("depthpost-cli"),
                 league.folder + "changes",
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
            !dp::io::readwholefile(league.playerPath, s.playerCopy)) {
            std::abort();
        }
        // What a real run changes, found by running one and comparing; then undone.
        const std::string scratch = league.folder + "scratch-backups/";
        std::string leagueAfter, playerAfter;
        if (!run({s.cli, "apply", league.leaguePath, "--in", s.in, "--backup-dir", scratch}) ||
            !dp::io::readwholefile(league.leaguePath, leagueAfter) ||
            !dp::io::readwholefile(league.playerPath, playerAfter) ||
            !dp::io::writewholefile(s.changes, changedruns('L', s.leagueCopy, leagueAfter) +
                                                   changedruns('P', s.playerCopy, playerAfter))) {
            std::abort();
        }
        restoreleague(s);
        return s;
    }();
    return p;
}

// The sizes of what a command writes to stdout and stderr, from one run of it (not timed).
struct Printed {
    std::string out, err;
};
Printed printed(const std::vector<std::string>& arguments) {
    const std::string out = benchleague().folder + "printed.out";
    const std::string err = benchleague().folder + "printed.err";
    std::string outBytes, errBytes;
    if (!run(arguments, Screen::inherited, out, err) || !dp::io::readwholefile(out, outBytes) ||
        !dp::io::readwholefile(err, errBytes)) {
        std::abort();
    }
    return {std::to_string(outBytes.size()), std::to_string(errBytes.size())};
}

// The peak resident memory of the program run with arguments, in kilobytes (through
// baseline_peakrss, so that it is the program's own); 0 when it cannot be had.
double peakkilobytes(const std::vector<std::string>& arguments, Screen screen) {
    const std::string report = benchleague().folder + "peakrss";
    std::vector<std::string> probe{program("baseline_peakrss"), report};
    probe.insert(probe.end(), arguments.begin(), arguments.end());
    std::string text;
    if (!run(probe, screen) || !dp::io::readwholefile(report, text)) return 0;
    return std::strtod(text.c_str(), nullptr);
}

// Times the program run with arguments; prepare (not timed) runs before each. The counter
// peak_rss_kb is the program's peak memory in one more run, untimed.
template <typename Prepare>
void timed(benchmark::State& state, const std::vector<std::string>& arguments, Prepare prepare,
           Screen screen = Screen::inherited) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        if (!run(arguments, screen)) {
            state.SkipWithError(("failed: " + arguments[0] + " " + arguments[1]).c_str());
            return;
        }
    }
    prepare();
    state.counters["peak_rss_kb"] = peakkilobytes(arguments, screen);
}
void timed(benchmark::State& state, const std::vector<std::string>& arguments,
           Screen screen = Screen::inherited) {
    timed(
        state, arguments, [] {}, screen);
}

// depthpost-cli COMMAND LEAGUE OPTIONS...
std::vector<std::string> cli(const std::string& command,
                             const std::vector<std::string>& options = {}) {
    std::vector<std::string> arguments{places().cli, command, benchleague().leaguePath};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

// baseline_NAME LEAGUE PLAYERS EXTRA...
std::vector<std::string> baseline(const char* name, const std::vector<std::string>& extra) {
    std::vector<std::string> arguments{program(name), benchleague().leaguePath,
                                       benchleague().playerPath};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

const std::vector<std::string>& infoCommand() {
    static const std::vector<std::string> c = cli("info");
    return c;
}
const std::vector<std::string>& viewCommand() {
    static const std::vector<std::string> c = cli("view", {"--team", "2", "--in", places().in});
    return c;
}
const std::vector<std::string>& createCommand() {
    static const std::vector<std::string> c = cli("create", {"--team", "2", "--out", places().out});
    return c;
}
const std::vector<std::string>& scanCommand() {
    static const std::vector<std::string> c = cli("scan", {"--in", places().crowd});
    return c;
}
const std::vector<std::string>& dryRunCommand() {
    static const std::vector<std::string> c =
        cli("apply", {"--in", places().in, "--backup-dir", places().backups, "--dry-run"});
    return c;
}
const std::vector<std::string>& applyCommand() {
    static const std::vector<std::string> c =
        cli("apply", {"--in", places().in, "--backup-dir", places().backups});
    return c;
}

// The physical limit: both files streamed through 64 KB, one line written.
void BM_StreamOfBothFiles(benchmark::State& state) {
    timed(state, {program("baseline_stream"), benchleague().leaguePath, benchleague().playerPath});
}
BENCHMARK(BM_StreamOfBothFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare process: the same static program, reading nothing.
void BM_BareProcess(benchmark::State& state) {
    timed(state, {program("baseline_stream")});
}
BENCHMARK(BM_BareProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's start alone: what every command costs before its work.
void BM_CliVersion(benchmark::State& state) {
    timed(state, {places().cli, "--version"});
}
BENCHMARK(BM_CliVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliInfo(benchmark::State& state) {
    timed(state, infoCommand());
}
BENCHMARK(BM_CliInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineInfo(benchmark::State& state) {
    timed(state, baseline("baseline_info", {printed(infoCommand()).out}));
}
BENCHMARK(BM_BaselineInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliView(benchmark::State& state) {
    timed(state, viewCommand());
}
BENCHMARK(BM_CliView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineView(benchmark::State& state) {
    timed(state,
          baseline("baseline_view", {places().in + "bench.D02", printed(viewCommand()).out}));
}
BENCHMARK(BM_BaselineView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliCreate(benchmark::State& state) {
    timed(state, createCommand());
}
BENCHMARK(BM_CliCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineCreate(benchmark::State& state) {
    const Printed lines = printed(createCommand());
    timed(state, baseline("baseline_create", {places().out + "bench.D02", lines.out, lines.err}));
}
BENCHMARK(BM_BaselineCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliScanAmongTenThousandFiles(benchmark::State& state) {
    timed(state, scanCommand());
}
BENCHMARK(BM_CliScanAmongTenThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineScan(benchmark::State& state) {
    timed(state,
          baseline("baseline_scan", {places().crowd, "bench.D", printed(scanCommand()).out}));
}
BENCHMARK(BM_BaselineScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliApplyDryRun(benchmark::State& state) {
    timed(state, dryRunCommand());
}
BENCHMARK(BM_CliApplyDryRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineDryRun(benchmark::State& state) {
    timed(state,
          baseline("baseline_dryrun", {places().in, "bench.D", printed(dryRunCommand()).out}));
}
BENCHMARK(BM_BaselineDryRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliApply(benchmark::State& state) {
    timed(state, applyCommand(), [] { restoreleague(places()); });
}
BENCHMARK(BM_CliApply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliApplyJson(benchmark::State& state) {
    timed(state, cli("apply", {"--in", places().in, "--backup-dir", places().backups, "--json"}),
          [] { restoreleague(places()); });
}
BENCHMARK(BM_CliApplyJson)->Unit(benchmark::kMillisecond)->UseRealTime();

// baseline_apply's arguments; its backups are named "plain" beside the program's "bench".
std::vector<std::string> baselineapply() {
    restoreleague(places());
    const std::string out = printed(applyCommand()).out;
    return baseline("baseline_apply",
                    {places().in, "bench.D", places().backups, "plain", places().changes, out});
}

void BM_BaselineApply(benchmark::State& state) {
    timed(state, baselineapply(), [] { restoreleague(places()); });
}
BENCHMARK(BM_BaselineApply)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliUndo(benchmark::State& state) {
    timed(state, cli("undo", {"--backup-dir", places().backups}), [] {
        restoreleague(places());
        if (!run(applyCommand())) std::abort();
    });
}
BENCHMARK(BM_CliUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

// The undo of baseline_apply's run, from its backups and record.
void BM_BaselineUndo(benchmark::State& state) {
    const std::vector<std::string> apply = baselineapply();
    timed(state, baseline("baseline_undo", {places().backups, "plain"}), [&] {
        restoreleague(places());
        if (!run(apply)) std::abort();
    });
}
BENCHMARK(BM_BaselineUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowStart(benchmark::State& state) {
    if (!dp::io::isregularfile(program("window_measure"))) {
        state.SkipWithError("the window program is not built");
        return;
    }
    timed(state, {program("window_measure"), "frmmain"}, Screen::offscreen);
}
BENCHMARK(BM_WindowStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWindowStart(benchmark::State& state) {
    if (!dp::io::isregularfile(program("window_measure"))) {
        state.SkipWithError("the window program is not built");
        return;
    }
    timed(state, {program("window_measure"), "plain"}, Screen::offscreen);
}
BENCHMARK(BM_PlainWindowStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// False (the benchmark skipped) when the window program is not built or no X server is there.
bool windowunderx(benchmark::State& state) {
    if (!dp::io::isregularfile(program("window_measure"))) {
        state.SkipWithError("the window program is not built");
        return false;
    }
    if (xdisplay() == nullptr) {
        state.SkipWithError("no X server: DEPTHPOST_BENCH_X_DISPLAY is not set");
        return false;
    }
    return true;
}

// `depthpost LEAGUE` under X, from its start to the league shown; its settings in a folder of
// its own, so that every start after the first restores the league's settings.
void BM_WindowStartWithLeagueUnderX(benchmark::State& state) {
    if (!windowunderx(state)) return;
    const std::string folder = benchleague().folder + "window";
    if (!dp::io::makefolders(folder)) std::abort();
    timed(state, {program("window_measure"), "league", benchleague().leaguePath, folder},
          Screen::x);
}
BENCHMARK(BM_WindowStartWithLeagueUnderX)->Unit(benchmark::kMillisecond)->UseRealTime();

// A plain window of a menu, a label and a status line that reads both files once it is shown.
void BM_PlainWindowReadingLeagueUnderX(benchmark::State& state) {
    if (!windowunderx(state)) return;
    timed(state, {program("window_measure"), "plainleague", benchleague().leaguePath}, Screen::x);
}
BENCHMARK(BM_PlainWindowReadingLeagueUnderX)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
