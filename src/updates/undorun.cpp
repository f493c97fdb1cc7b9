// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/undorun.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "updates/gamefiles.h"
#include "updates/history.h"

namespace dp {
namespace {

const char* const kNothingRestored = " Nothing was restored.";
const char* const kRestoreBegun =
    " The restore has begun: undo again (or any update run) finishes it.";

std::function<void()>& pausebeforerestore() {
    static std::function<void()> pause;
    return pause;
}

}  // namespace

UndoTarget undotarget(const ProgramState& state) {
    return {state.league.leagueFilePath, state.league.playerFilePath, state.leagueBackupPath,
            state.playerBackupPath};
}

UndoTarget undotargetofpath(const std::string& leaguePath, const std::string& backupFolder) {
    const LeagueFileNames names = leaguefilenames(leaguePath);
    BackupPair pair = backuppair(backupFolder, names.leagueName);
    return {names.leagueFile, names.playerFile, std::move(pair.league), std::move(pair.player)};
}

UndoRun::UndoRun(UndoTarget target, Reporter& reporter, IfNewer ifNewer)
    : target_(std::move(target)),
      reporter_(reporter),
      ifNewer_(ifNewer),
      files_(backupfiles(target_.leagueBackupPath, target_.playerBackupPath)) {}

UndoResult UndoRun::fail(const std::string& message, UndoChange undo) {
    UndoResult result;
    result.status = reportfault(reporter_, message);
    result.undo = undo;
    return result;
}

UndoResult UndoRun::failkept(const Status& status) {
    return fail(status.message() + "." + kNothingRestored + keptbackups());
}

std::string UndoRun::keptbackups() const {
    const bool league = io::isregularfile(files_.league);
    const bool player = io::isregularfile(files_.player);
    if (league && player) return " Both backups are kept.";
    if (league || player) return " The other backup is kept.";
    return "";
}

GivenLeague UndoRun::given() const {
    return {target_.leagueFile, target_.playerFile};
}

std::optional<UndoResult> UndoRun::lockandrecover(io::FileLocks& locks) {
    if (target_.leagueBackupPath.empty()) {
        return fail(std::string(kNoBackupFolder) + "." + kNothingRestored);
    }
    if (Status locked =
            lockforupdate(locks, target_.leagueFile, target_.playerFile, target_.leagueBackupPath);
        !locked) {
        return fail(locked.message() + "." + kNothingRestored + keptbackups());
    }
    if (target_.run == 0 && !anybackups(files_)) {
        return fail("There is nothing to undo: " + io::folderofpath(target_.leagueBackupPath) +
                        " holds no backups of " + target_.leagueFile + ".",
                    UndoChange::disable);
    }
    const Recovery recovery = recoverinterruptedrun(files_, given(), locks);
    // (A league changed since a cut-off run is what undo is for: it goes on, and asks.)
    if (afterrecovery(recovery) == AfterRecovery::stop) return fail(recovery.message);
    reportrecovery(reporter_, recovery);
    if (target_.run != 0 && recovery.what != Recovered::undoFinished) return std::nullopt;
    // A cut-off undo is finished, or a cut-off run is put back (or was found to have written
    // nothing): that was the undo. So it is when all that was left of an undo that had restored
    // both files was its backups.
    if (recovery.what == Recovered::undoFinished || recovery.what == Recovered::back ||
        recovery.what == Recovered::notWritten || !anybackups(files_)) {
        UndoResult result;
        result.status = Status::ok();
        result.restored = true;
        result.undo = anybackups(files_) ? UndoChange::keep : UndoChange::disable;
        result.recovery = recovery;
        return result;
    }
    return std::nullopt;
}

Status UndoRun::readbackups(Backups& backups) {
    if (Status read = readrecord(files_.record, backups.record); !read) return read;
    if (backups.record) {
        if (backups.record->playerFile.empty()) backups.record->playerFile = target_.playerFile;
        if (Status ours = recordofleague(*backups.record, given(), files_.record); !ours) {
            return ours;
        }
    }
    for (const std::string* backup : {&files_.league, &files_.player}) {
        if (!io::isregularfile(*backup)) {
            return Status::error(*backup + ": cannot restore: the backup file is missing");
        }
    }
    const io::ContentsPrint unknown;
    const RunRecord* record = backups.record ? &*backups.record : nullptr;
    Status read = io::readownfile(files_.league, backups.league);
    if (read) {
        read = backupprint(files_.league, backups.league, record ? record->leagueBefore : unknown,
                           backups.leaguePrint);
    }
    if (read) read = io::readownfile(files_.player, backups.player);
    if (read) {
        read = backupprint(files_.player, backups.player, record ? record->playerBefore : unknown,
                           backups.playerPrint);
    }
    return read;
}

bool UndoRun::stillrunsown(const Backups& backups, GameFiles& game) const {
    const std::optional<RunRecord>& record = backups.record;
    if (!record || record->stage != RunStage::done || !record->leagueAfter.known() ||
        !record->playerAfter.known()) {
        return false;
    }
    // Each print notes the file's stamp, so that the restore's check right before its first
    // write finds a game that saved the league in place after this look.
    io::ContentsPrint leagueNow;
    io::ContentsPrint playerNow;
    return game.league.readprint(leagueNow) && game.player.readprint(playerNow) &&
           leagueNow == record->leagueAfter && playerNow == record->playerAfter;
}

std::string UndoRun::newerfilesquestion(const Backups& backups, const GameFiles& game,
                                        const KeptPair& kept) const {
    const bool afterKnown = backups.record && backups.record->stage == RunStage::done &&
                            backups.record->leagueAfter.known() &&
                            backups.record->playerAfter.known();
    std::string text;
    if (!game.leagueRead || !game.playerRead) {
        text = "The league files cannot be read as they are now (" +
               (!game.leagueRead ? game.leagueRead : game.playerRead).message() +
               "), so it is not known what the update left in them.";
    } else if (afterKnown) {
        text = "The league has changed since the update: " + target_.leagueFile + " and " +
               target_.playerFile +
               " no longer hold what the update left in them (the game may have played on since "
               "then).";
    } else {
        text =
            "The league may have changed since the update: it is not known what the update left "
            "in " +
            target_.leagueFile + " and " + target_.playerFile +
            " (the run was cut off, or its end could not be recorded).";
    }
    return text +
           " Undo would put back the league as it was before the update, and everything that "
           "changed in it since the update would be lost from these files; they would be kept "
           "as " +
           kept.league + " and " + kept.player + ".";
}

Status UndoRun::keepcurrent(const GameFiles& game, const KeptPair& kept) const {
    // Both copies, then one flush of the folder that is known to have worked: the kept pair
    // must survive a crash before the record that says the restore begins can, or a crash could
    // leave a restore to be finished over files whose only copy was lost.
    constexpr io::FolderFlush kLater = io::FolderFlush::byCaller;
    const io::FileMode mode = io::modelike(target_.leagueFile);
    Status keptcopy = !game.leagueRead ? game.leagueRead : game.playerRead;
    if (keptcopy) keptcopy = io::writewholefile(kept.league, game.leagueBytes, kLater, mode);
    if (keptcopy) keptcopy = io::writewholefile(kept.player, game.playerBytes, kLater, mode);
    if (keptcopy) keptcopy = io::flushfolder(io::folderofpath(kept.league));
    if (!keptcopy) dropkept(kept);
    return keptcopy;
}

void UndoRun::dropkept(const KeptPair& kept) const {
    for (const std::string* copy : {&kept.league, &kept.player}) {
        if (!copy->empty() && io::isregularfile(*copy)) (void)io::removefile(*copy);
    }
}

Status UndoRun::markrestoring(const Backups& backups, RunRecord& restoring) const {
    restoring = backups.record.value_or(RunRecord{});
    restoring.stage = RunStage::restoring;
    restoring.earlierVersion = false;
    Status marked = io::resolvedpath(target_.leagueFile, restoring.leagueFile);
    if (marked) marked = io::resolvedpath(target_.playerFile, restoring.playerFile);
    if (!marked) return marked;
    restoring.leagueBefore = backups.leaguePrint;
    restoring.playerBefore = backups.playerPrint;
    restoring.writes.clear();
    marked = io::writewholefile(files_.record, recordtext(restoring), io::FolderFlush::byCaller,
                                io::modelike(target_.leagueFile));
    // The mark and the kept pair must survive a crash before the first game byte is written.
    if (marked) marked = io::flushfolder(io::folderofpath(files_.record));
    // The mark may be in place all the same (only its flush failed).
    if (!marked) unmarkrestoring(backups);
    return marked;
}

void UndoRun::unmarkrestoring(const Backups& backups) const {
    // The record goes back to what it said, so that no later command finishes a restore that
    // never began.
    if (backups.record) {
        (void)io::writewholefile(files_.record, recordtext(*backups.record),
                                 io::FolderFlush::bestEffort, io::modelike(target_.leagueFile));
    } else if (io::isregularfile(files_.record)) {
        (void)io::removefile(files_.record);
    }
}

void UndoRun::clearbackups(RunRecord restoring) {
    // Both files hold the backups' bytes, flushed: from here on nothing is a failure of the
    // undo. The record says so first, so that a cut-off deletion never restores again.
    // When even that cannot be written, the record goes first: backups without a record are
    // never restored without asking.
    restoring.stage = RunStage::restored;
    Status cleared = Status::ok();
    const auto remove = [&](const std::string& name, io::FolderFlush folder) {
        if (!io::isregularfile(name)) return;
        if (Status removed = io::removefile(name, folder); !removed && cleared) cleared = removed;
    };
    // None of these steps is flushed: both game files are, and every state a crash can leave
    // of the folder is whole. The record saying restored may be lost: it then says restoring,
    // and with a backup gone the next command finds both files holding the backups' prints and
    // only clears away; with both there it writes the same bytes once more. The deletions may
    // land in any order: backups left without their record are never restored without asking
    // (and hold what the files hold), and a record left alone says restored and is cleared.
    constexpr io::FolderFlush kUnflushed = io::FolderFlush::byCaller;
    if (!io::writewholefile(files_.record, recordtext(restoring), kUnflushed,
                            io::modelike(target_.leagueFile))) {
        remove(files_.record, kUnflushed);
    }
    // The two backups in either order (the record says that both files are restored), and only
    // then the record.
    remove(files_.league, kUnflushed);
    remove(files_.player, kUnflushed);
    if (cleared) remove(files_.record, kUnflushed);
    if (!cleared) {
        reporter_.messagebox(kProgramTitle,
                             "Both files were restored. " + cleared.message() +
                                 "; the next undo or update run clears it away.",
                             BoxIcon::warning);
    }
}

Status UndoRun::readhistoryrun(Backups& backups, HistoryEntry& entry) {
    const History history = historyofleague(files_, given());
    if (!history.status) return history.status;
    const auto found =
        std::find_if(history.entries.begin(), history.entries.end(),
                     [this](const HistoryEntry& kept) { return kept.number == target_.run; });
    if (found == history.entries.end()) {
        std::string kept = "it keeps no run of this league";
        if (!history.entries.empty()) {
            kept = "it keeps runs " + std::to_string(history.entries.back().number) + " to " +
                   std::to_string(history.entries.front().number);
        }
        return Status::error(historyfolder(files_) + ": run " + std::to_string(target_.run) +
                             " is not in the history of " + target_.leagueFile + " (" + kept + ")");
    }
    entry = *found;
    // The pair in place is replaced by the restore: it must be one the history keeps.
    if (anybackups(files_)) {
        std::optional<RunRecord> placed;
        if (Status read = readrecord(files_.record, placed); !read) return read;
        const bool kept =
            placed && std::any_of(history.entries.begin(), history.entries.end(),
                                  [&placed](const HistoryEntry& other) {
                                      return other.leagueBefore == placed->leagueBefore &&
                                             other.playerBefore == placed->playerBefore;
                                  });
        if (!kept) {
            return Status::error(files_.league +
                                 ": these backups of the last update run are in no run of the "
                                 "history, and putting back run " +
                                 std::to_string(target_.run) +
                                 " would replace them; undo the last update first, or move them "
                                 "out of " +
                                 io::folderofpath(files_.league));
        }
    }
    EntryContents contents;
    if (Status read = readentry(entry, contents); !read) return read;
    backups.league = std::move(contents.league);
    backups.player = std::move(contents.player);
    backups.leaguePrint = entry.leagueBefore;
    backups.playerPrint = entry.playerBefore;
    RunRecord record;
    record.stage = RunStage::restoring;
    record.historyRun = entry.number;
    Status resolved = io::resolvedpath(target_.leagueFile, record.leagueFile);
    if (resolved) resolved = io::resolvedpath(target_.playerFile, record.playerFile);
    record.leagueBefore = entry.leagueBefore;
    record.playerBefore = entry.playerBefore;
    backups.record = std::move(record);
    return resolved;
}

std::string UndoRun::historyquestion(const HistoryEntry& entry, const GameFiles& game,
                                     const KeptPair& kept) const {
    std::string text = "Put the league back as it was before update run " +
                       std::to_string(entry.number) + " of " + historytime(entry.time) + "? ";
    if (!game.leagueRead || !game.playerRead) {
        return text + "The league files cannot be read as they are now (" +
               (!game.leagueRead ? game.leagueRead : game.playerRead).message() +
               "), so they cannot be kept; nothing would be restored.";
    }
    return text + "Everything that changed in " + target_.leagueFile + " and " +
           target_.playerFile +
           " since then (the later update runs and the games played) would be "
           "lost from these files; they would be kept as " +
           kept.league + " and " + kept.player + ".";
}

UndoResult UndoRun::restorehistoryrun(const Backups& backups, GameFiles& game,
                                      const KeptPair& kept) {
    // 5. The entry's bytes as the pending pair, with the record that says the restore begins:
    // from here on the next command finishes it.
    RunRecord restoring = *backups.record;
    restoring.leagueAfter =
        game.leagueRead ? io::contentsprint(game.leagueBytes) : restoring.leagueAfter;
    restoring.playerAfter =
        game.playerRead ? io::contentsprint(game.playerBytes) : restoring.playerAfter;
    if (Status made =
            makenewbackups(files_, {backups.league.view()}, {backups.player.view()}, restoring);
        !made) {
        dropkept(kept);
        return failkept(made);
    }
    if (pausebeforerestore()) pausebeforerestore()();
    if (Status same = stillasread(game); !same) {
        discardnewbackups(files_);
        dropkept(kept);
        return failkept(same);
    }
    if (Status written = writeback(backups, game); !written) {
        return fail(written.message() + kRestoreBegun);
    }
    // 6. Both files hold the run's state before it: its pair goes in place, and is cleared
    // away as after an undo (a failure to place is finished by the next command).
    const UndoResult result = restoredresult(kept, restoring);
    if (Status placed = placenewbackups(files_); !placed) {
        reporter_.messagebox(kProgramTitle,
                             "Both files were restored. " + placed.message() +
                                 "; the next undo or update run clears it away.",
                             BoxIcon::warning);
        return result;
    }
    clearbackups(restoring);
    return result;
}

std::optional<UndoResult> UndoRun::keepornot(const Backups& backups, const HistoryEntry& entry,
                                             GameFiles& game, KeptPair& kept) {
    if (target_.run == 0 && stillrunsown(backups, game)) return std::nullopt;
    game.leagueRead = game.league.readall(game.leagueBytes);
    game.playerRead = game.player.readall(game.playerBytes);
    kept = nextkeptpair(files_);
    if (ifNewer_ == IfNewer::refuse) {
        UndoResult result;
        result.status = Status::error(target_.run != 0 ? historyquestion(entry, game, kept)
                                                       : newerfilesquestion(backups, game, kept));
        result.newerFiles = true;
        return result;
    }
    // Even the user's choice to go back loses nothing: the files as they are now stay, as a
    // kept pair of their own. A file that cannot be read cannot be kept, so it is not replaced
    // either.
    if (Status keptcopy = keepcurrent(game, kept); !keptcopy) return failkept(keptcopy);
    return std::nullopt;
}

Status UndoRun::stillasread(GameFiles& game) {
    Status same = game.league.checkunchanged();
    if (same) same = game.player.checkunchanged();
    return same;
}

Status UndoRun::writeback(const Backups& backups, GameFiles& game) {
    if (Status restored = rewritewhole(game.league, backups.league); !restored) {
        return Status::error(restored.message() + ".");
    }
    if (Status restored = rewritewhole(game.player, backups.player); !restored) {
        return Status::error(restored.message() +
                             ". The league file was restored, the player file was not.");
    }
    (void)game.league.close();
    (void)game.player.close();
    return Status::ok();
}

UndoResult UndoRun::restoredresult(const KeptPair& kept, const RunRecord& restoring) {
    UndoResult result;
    result.status = Status::ok();
    result.restored = true;
    result.undo = UndoChange::disable;
    result.kept = kept;
    result.leaguePrint = restoring.leagueBefore;
    result.playerPrint = restoring.playerBefore;
    return result;
}

UndoResult UndoRun::restorepair(const Backups& backups, GameFiles& game, const KeptPair& kept) {
    // 5. The restore, recorded first, then both files written back in place.
    RunRecord restoring;
    if (Status marked = markrestoring(backups, restoring); !marked) {
        dropkept(kept);
        return failkept(marked);
    }
    if (pausebeforerestore()) pausebeforerestore()();
    // Right before the first write: both paths still name the files that were checked, and
    // nobody wrote them since. Else nothing is written, and the mark goes, so that no later
    // command finishes this restore into whatever the paths name now.
    if (Status same = stillasread(game); !same) {
        unmarkrestoring(backups);
        dropkept(kept);
        return failkept(same);
    }
    if (Status written = writeback(backups, game); !written) {
        return fail(written.message() + kRestoreBegun + keptbackups());
    }
    const UndoResult result = restoredresult(kept, restoring);
    // 6. The backups and their record go.
    clearbackups(restoring);
    return result;
}

UndoResult UndoRun::run() {
    // 1. The locks, and what a cut-off run or undo left brought to a whole state first.
    io::FileLocks locks;
    if (std::optional<UndoResult> done = lockandrecover(locks)) return *done;

    // 2. The backups: this league's, the program's own, whole; or a run of the history.
    Backups backups;
    HistoryEntry entry;
    if (target_.run != 0) {
        if (Status read = readhistoryrun(backups, entry); !read) return failkept(read);
    } else if (Status read = readbackups(backups); !read) {
        return failkept(read);
    }

    // 3. Both game files, opened once: every look at them and every write goes through these
    // descriptors, so that what is checked is what is written.
    GameFiles game;
    Status opened = game.league.open(target_.leagueFile);
    if (opened) opened = game.player.open(target_.playerFile);
    if (!opened) return failkept(opened);

    // 4. Are the game files still what the run left? Unknown counts as no (and so does every
    // restore of a run of the history); then their bytes are read to be kept, and the user is
    // asked first.
    KeptPair kept;
    if (std::optional<UndoResult> stop = keepornot(backups, entry, game, kept)) return *stop;

    // 5 and 6: the restore, and the backups cleared away.
    return target_.run != 0 ? restorehistoryrun(backups, game, kept)
                            : restorepair(backups, game, kept);
}

void setpausebeforerestore(std::function<void()> pause) {
    pausebeforerestore() = std::move(pause);
}

UndoResult undolastupdate(ProgramState& state, Reporter& reporter, IfNewer ifNewer) {
    return undotorun(state, reporter, 0, ifNewer);
}

UndoResult undotorun(ProgramState& state, Reporter& reporter, int run, IfNewer ifNewer) {
    UndoTarget target = undotarget(state);
    target.run = run;
    UndoResult result = UndoRun(std::move(target), reporter, ifNewer).run();
    takefinishedundo(state.league, result.recovery);
    if (result.restored && result.leaguePrint.known()) {
        state.league.leagueFilePrint = result.leaguePrint;
        state.league.playerFilePrint = result.playerPrint;
    }
    return result;
}

}  // namespace dp
