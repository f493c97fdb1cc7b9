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

void BM_ReadLeagueFile(benchmark::State& state) {
    const auto& league = dp::bench::benchleague();
    // One model for the whole run, as the window program keeps one.
    auto model = std::make_unique<dp::LeagueModel>();
    dp::PlayerCodeTable codes;
    for (auto _ : state) {
        model->leagueFilePath.clear();  // so that the same file is read again
        dp::OpenResult result = dp::readleaguefile(league.leaguePath, *model, codes);
        if (result.outcome != dp::OpenOutcome::loaded || model->teamList.size() != 30) {
            state.SkipWithError("league not loaded");
        }
        benchmark::DoNotOptimize(model.get());
    }
}
BENCHMARK(BM_ReadLeagueFile)->Unit(benchmark::kMicrosecond);

}  // namespace
