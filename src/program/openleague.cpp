// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/openleague.h"

#include <cstddef>
#include <vector>

#include "io/files.h"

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
                       io::FileBytes* leagueBytes, io::FileBytes* playerBytes) {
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
    if (playerBytes != nullptr) *playerBytes = std::move(result.playerBytes);
    setbackuppaths(state, backupFolder);
    if (loaded) loaded();
    if (!result.skipped.empty()) {
        reporter.messagebox(kProgramTitle, skippedtext(result.skipped, state.league.leagueFilePath),
                            BoxIcon::none);
    }
    return OpenOutcome::loaded;
}

OpenOutcome openleaguefor(LeagueUse use, const std::string& path, ProgramState& state,
                          const std::string& backupFolder, Reporter& reporter, LockWaitView& wait,
                          OpenedLeague& opened, const std::function<void()>& loaded,
                          WhenOpen whenOpen) {
    opened.outcome = OpenOutcome::cancelled;
    if (path.empty()) return opened.outcome;
    // A dry run is opened as an update is, but for the prints.
    const bool update = use == LeagueUse::update || use == LeagueUse::dryRun;
    if (use != LeagueUse::readOnce) {
        // What a cut-off run or undo of this league left comes to a whole state before the
        // league is read (and locked for reading). A run that holds the backup folder meanwhile
        // is waited for through wait, as one that holds the league file is below; the recovery's
        // own lock of the folder is then granted at once, or refused at once when the wait ended
        // without it, and that refusal's box is the open's only one.
        std::vector<LockTarget> folder;
        if (std::string held = folderofcutoffrun(path, backupFolder); !held.empty()) {
            folder.push_back({std::move(held), io::LockKind::exclusive, true});
        }
        const LockWait folderWait(folder, path, wait);
        if (use == LeagueUse::dryRun) {
            // A dry run writes nothing, not even a recovery: what a cut-off run or undo left is
            // told, with what an update run does about it, and the dry run stops there, since
            // the files may hold half of that run.
            opened.recovery = lookbeforeopen(path, backupFolder);
            if (!opened.recovery.status || opened.recovery.what != Recovered::nothing) {
                reportfault(reporter, opened.recovery.message);
                return opened.outcome = OpenOutcome::failed;
            }
            if (!folderWait.taken()) return opened.outcome = OpenOutcome::failed;
        } else {
            opened.recovery = recoverbeforeopen(path, backupFolder);
            reportrecovery(reporter, opened.recovery);
            if (!folderWait.taken()) return opened.outcome = OpenOutcome::failed;
        }
        if (use == LeagueUse::update) {
            const AfterRecovery after = afterrecovery(opened.recovery);
            if (after == AfterRecovery::keepBackups) reportfault(reporter, kStoppedAfterChange);
            if (after != AfterRecovery::goOn) return opened.outcome = OpenOutcome::failed;
        }
    }
    // The file the open will read, locked before it is read; the open's own locks on it are then
    // granted at once. One that is not there at all is left to the open, which says so.
    const std::string leagueFile = leaguefileofchoice(path);
    const io::LockKind kind = update ? io::LockKind::exclusive : io::LockKind::shared;
    const LockWait waited({{leagueFile, kind, false}}, path, wait);
    if (update && io::pathexists(leagueFile)) {
        if (Status locked = lockgamefile(opened.locks, leagueFile, kind); !locked) {
            reportfault(reporter, locked.message());
            return opened.outcome = OpenOutcome::failed;
        }
    }
    const bool once = use == LeagueUse::readOnce;
    const OpenReads reads = once                       ? OpenReads::rostersOnly
                            : use == LeagueUse::dryRun ? OpenReads::wholeFilesUnprinted
                                                       : OpenReads::wholeFiles;
    opened.outcome = openleague(path, state, backupFolder, reporter, loaded, whenOpen, reads,
                                once || update ? &opened.leagueBytes : nullptr,
                                update ? &opened.playerBytes : nullptr);
    return opened.outcome;
}

}  // namespace dp
