// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the 30-team benchmark league, beside a plain read of its two files into memory (bare
// system calls, independent of DepthPost's own reading code).
#include <benchmark/benchmark.h>

#include <memory>

#include "benchleague.h"
#include "io/files.h"
#include "league/leaguefile.h"

namespace {

void BM_PlainReadOfBothFiles(benchmark::State& state) {
    const auto& league = dp::bench::benchleague();
    for (auto _ : state) {
        std::unique_ptr<char[]> a, b;
        std::size_t sizeA = 0, sizeB = 0;
        if (!dp::bench::plainread(league.leaguePath, a, sizeA) ||
            !dp::bench::plainread(league.playerPath, b, sizeB)) {
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(a.get());
        benchmark::DoNotOptimize(b.get());
    }
}
BENCHMARK(BM_PlainReadOfBothFiles)->Unit(benchmark::kMicrosecond);

// readleaguefile with reads, into one model for the whole run, as the window program keeps one.
void readleague(benchmark::State& state, dp::OpenReads reads) {
    const auto& league = dp::bench::benchleague();
    auto model = std::make_unique<dp::LeagueModel>();
    dp::PlayerCodeTable codes;
    for (auto _ : state) {
        model->leagueFilePath.clear();  // so that the same file is read again
        dp::OpenResult result =
            dp::readleaguefile(league.leaguePath, *model, codes, dp::WhenOpen::keep, reads);
        if (result.outcome != dp::OpenOutcome::loaded ||
            static_cast<int>(model->teamList.size()) != league.teams) {
            state.SkipWithError("league not loaded");
        }
        benchmark::DoNotOptimize(model.get());
    }
}

// As the window opens a league: both files whole, with their prints.
void BM_ReadLeagueFile(benchmark::State& state) {
    readleague(state, dp::OpenReads::wholeFiles);
}
BENCHMARK(BM_ReadLeagueFile)->Unit(benchmark::kMicrosecond);

// As depthpost-cli's reading commands open it: no prints, the player file up to the last
// roster player's record.
void BM_ReadLeagueFileForReading(benchmark::State& state) {
    readleague(state, dp::OpenReads::rostersOnly);
}
BENCHMARK(BM_ReadLeagueFileForReading)->Unit(benchmark::kMicrosecond);

}  // namespace
