// SPDX-License-Identifier: GPL-3.0-or-later
// Applying 30 update files to the 30-team benchmark league (65,000 player records), beside the
// plain cost of its work: copying both game files once and writing the bytes the run touches.
// And the backup copy of the player file beside `cp` of the same file, and telling why a file
// was refused when it matches no team under any key byte (all 256 keys against all 30 teams).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>

#include "benchleague.h"
#include "io/files.h"
#include "league/leaguefile.h"
#include "league/playerfile.h"
#include "updates/applyupdates.h"
#include "updates/backup.h"
#include "updates/refusal.h"
#include "updates/updatefile.h"

extern char** environ;

namespace {

using dp::ProgramState;

// The league, loaded once, with its 30 update files in its folder's "in/".
struct ApplySetup {
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    std::string leagueCopy;  // the league as written, restored before every run
    std::string playerCopy;
};

const ApplySetup& applysetup() {
    static const ApplySetup setup = [] {
        const auto& league = dp::bench::benchleague();
        ApplySetup s;
        if (dp::readleaguefile(league.leaguePath, s.state->league, s.state->codes).outcome !=
            dp::OpenOutcome::loaded) {
            std::abort();
        }
        s.state->inputFolder = league.folder + "in/";
        dp::setbackuppaths(*s.state, league.folder + "backups/");
        // The plain work may run before the first update run has made the backup folder.
        if (!dp::io::makefolders(league.folder + "backups/")) std::abort();
        if (!dp::io::readwholefile(league.leaguePath, s.leagueCopy) ||
            !dp::io::readwholefile(league.playerPath, s.playerCopy)) {
            std::abort();
        }
        dp::bench::writeupdatefiles(s.state->inputFolder);
        return s;
    }();
    return setup;
}

void restoreleague(const ApplySetup& setup) {
    const auto& league = dp::bench::benchleague();
    if (!dp::io::writewholefile(league.leaguePath, setup.leagueCopy) ||
        !dp::io::writewholefile(league.playerPath, setup.playerCopy)) {
        std::abort();
    }
    // The files are the loaded league's again: the next run may write into them.
    setup.state->league.leagueFilePrint = dp::io::contentsprint(setup.leagueCopy);
    setup.state->league.playerFilePrint = dp::io::contentsprint(setup.playerCopy);
}

void BM_ApplyThirtyFiles(benchmark::State& state) {
    const ApplySetup& setup = applysetup();
    dp::NullReporter reporter;
    for (auto _ : state) {
        state.PauseTiming();
        restoreleague(setup);
        state.ResumeTiming();
        dp::ApplyResult result = dp::applyupdatefiles(*setup.state, reporter);
        if (!result.status || result.applied != dp::bench::benchleague().teams) {
            state.SkipWithError("apply failed");
        }
    }
}
BENCHMARK(BM_ApplyThirtyFiles)->Unit(benchmark::kMillisecond);

// The same file work without the update files: both backups, then one in-place write per
// touched run of bytes (each team's 189-byte block, each changed position and name).
void BM_PlainWorkOfApply(benchmark::State& state) {
    const ApplySetup& setup = applysetup();
    const ProgramState& program = *setup.state;
    const std::string block(dp::kRosterBlockBytes, '\x5A');
    for (auto _ : state) {
        state.PauseTiming();
        restoreleague(setup);
        state.ResumeTiming();
        bool ok = dp::io::copyfilesafely(program.league.leagueFilePath, program.leagueBackupPath) &&
                  dp::io::copyfilesafely(program.league.playerFilePath, program.playerBackupPath);
        dp::io::InPlaceFile league;
        dp::io::InPlaceFile players;
        ok = ok && league.open(program.league.leagueFilePath) &&
             players.open(program.league.playerFilePath);
        for (int t = 1; ok && t <= dp::bench::benchleague().teams; ++t) {
            ok = static_cast<bool>(league.write(program.league.team(t).rosterPos, block));
            for (int slot = 5; ok && slot <= dp::kSlots; slot += 5) {
                const dp::RosterSlot& player = program.league.slot(t, slot);
                const char position = 1;
                ok = players.write(player.positionPos, std::string_view(&position, 1)) &&
                     players.write(player.namePos, std::string_view(block.data(), 26));
            }
        }
        ok = players.close() && league.close() && ok;
        if (!ok) state.SkipWithError("plain work failed");
    }
}
BENCHMARK(BM_PlainWorkOfApply)->Unit(benchmark::kMillisecond);

// The worst case of the refusal analysis: a file of another league, whose ids match no team
// under any key byte, so every key is tried against every team.
void BM_ExplainRefusalOfAnotherLeaguesFile(benchmark::State& state) {
    const ApplySetup& setup = applysetup();
    const dp::LeagueModel& league = setup.state->league;
    dp::UpdateContents other;
    for (int s = 1; s <= dp::kSlots; ++s) {
        other.ids[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(60000 + s);
    }
    const std::string bytes = dp::encodeupdatefile(other, 1, league.team(1).keyByte);
    for (auto _ : state) {
        const dp::Refusal refusal = dp::explainrefusal(league, 1, bytes);
        if (!refusal.otherLeague) state.SkipWithError("the file matched a team");
        benchmark::DoNotOptimize(refusal);
    }
}
BENCHMARK(BM_ExplainRefusalOfAnotherLeaguesFile)->Unit(benchmark::kMicrosecond);

void BM_BackupCopyOfPlayerFile(benchmark::State& state) {
    const auto& league = dp::bench::benchleague();
    const std::string target = league.folder + "copy.tbf2";
    for (auto _ : state) {
        if (!dp::io::copyfilesafely(league.playerPath, target)) state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(
        state.iterations() *
        static_cast<std::int64_t>(std::filesystem::file_size(league.playerPath)));
}
BENCHMARK(BM_BackupCopyOfPlayerFile)->Unit(benchmark::kMillisecond);

// Runs a program and waits for it; false when it cannot be started or fails.
bool runprogram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `cp` of the same file, started as a program, as a user would copy it.
void BM_CpOfPlayerFile(benchmark::State& state) {
    const auto& league = dp::bench::benchleague();
    const std::string target = league.folder + "copy.cp";
    for (auto _ : state) {
        if (!runprogram({"cp", league.playerPath, target})) state.SkipWithError("cp failed");
    }
}
BENCHMARK(BM_CpOfPlayerFile)->Unit(benchmark::kMillisecond);

// `cp`, then `sync` of the copy: the same durability as the backup copy, which is flushed.
void BM_CpAndSyncOfPlayerFile(benchmark::State& state) {
    const auto& league = dp::bench::benchleague();
    const std::string target = league.folder + "copy.cpsync";
    for (auto _ : state) {
        if (!runprogram({"cp", league.playerPath, target}) || !runprogram({"sync", target})) {
            state.SkipWithError("cp or sync failed");
        }
    }
}
BENCHMARK(BM_CpAndSyncOfPlayerFile)->Unit(benchmark::kMillisecond);

}  // namespace
