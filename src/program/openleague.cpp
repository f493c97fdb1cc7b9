// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/openleague.h"

#include <cstddef>
#include <vector>

#include "updates/backup.h"

namespace dp {
namespace {

// A box of skipped parts lists at most this many; a badly damaged file could name thousands.
constexpr std::size_t kSkippedShown = 20;

std::string skippedtext(const std::vector<std::string>& skipped, const std::string& leagueFile) {
    std::string text = leagueFile + "\n\nThese parts of the league were not used:";
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedShown; ++i) {
        text += "\n" + skipped[i];
    }
    if (skipped.size() > kSkippedShown) {
        text += "\n... and " + std::to_string(skipped.size() - kSkippedShown) + " more";
    }
    return text;
}

}  // namespace

OpenOutcome openleague(const std::string& path, ProgramState& state,
                       const std::string& backupFolder, Reporter& reporter,
                       const std::function<void()>& loaded, WhenOpen whenOpen, OpenReads reads,
                       io::FileBytes* leagueBytes) {
    OpenResult result = readleaguefile(path, state.league, state.codes, whenOpen, reads);
    switch (result.outcome) {
        case OpenOutcome::rejected:
            reporter.messagebox(kRejectedTitle, result.message, BoxIcon::none);
            return result.outcome;
        case OpenOutcome::failed:
            reportfault(reporter, result.message);
            return result.outcome;
        case OpenOutcome::cancelled:
        case OpenOutcome::alreadyOpen:
            return result.outcome;
        case OpenOutcome::loaded:
            break;
    }
    if (leagueBytes != nullptr) *leagueBytes = std::move(result.leagueBytes);
    setbackuppaths(state, backupFolder);
    if (loaded) loaded();
    if (!result.skipped.empty()) {
        reporter.messagebox(kProgramTitle, skippedtext(result.skipped, state.league.leagueFilePath),
                            BoxIcon::none);
    }
    return OpenOutcome::loaded;
}

}  // namespace dp
