// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/undorun.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "updates/gamefiles.h"

namespace dp {
namespace {

const char* const kNothing = " Nothing was restored.";

// The league file's name as records of earlier versions wrote it: absolute and normalised as
// text, links not followed.
std::string earlierspelling(const std::string& path) {
    const std::string full = io::isabsolutepath(path) ? path : io::currentfolder() + path;
    return std::filesystem::path(full).lexically_normal().string();
}

// A game file as undo finds it: its bytes when it can be read.
struct GameFile {
    Status read;
    io::FileBytes bytes;
};

GameFile readgamefile(const std::string& path) {
    GameFile file{Status::ok(), {}};
    file.read = io::readwholefile(path, file.bytes);
    return file;
}

}  // namespace

UndoTarget undotarget(const ProgramState& state) {
    return {state.league.leagueFilePath, state.league.playerFilePath, state.leagueBackupPath,
            state.playerBackupPath};
}

UndoTarget undotargetofpath(const std::string& leaguePath, const std::string& backupFolder) {
    const LeagueFileNames names = leaguefilenames(leaguePath);
    UndoTarget target{names.leagueFile, names.playerFile, {}, {}};
    if (!backupFolder.empty()) {
        const std::string base = io::withslash(backupFolder) + names.leagueName;
        target.leagueBackupPath = base + ".tbf1";
        target.playerBackupPath = base + ".tbf2";
    }
    return target;
}

UndoRun::UndoRun(UndoTarget target, Reporter& reporter, OverNewer overNewer)
    : target_(std::move(target)),
      reporter_(reporter),
      overNewer_(overNewer),
      files_(backupfiles(target_.leagueBackupPath, target_.playerBackupPath)) {}

UndoResult UndoRun::fail(const std::string& message, UndoChange undo) {
    UndoResult result;
    result.status = reportfault(reporter_, message);
    result.undo = undo;
    return result;
}

std::string UndoRun::keptbackups() const {
    const bool league = io::isregularfile(files_.league);
    const bool player = io::isregularfile(files_.player);
    if (league && player) return " Both backups are kept.";
    if (league || player) return " The other backup is kept.";
    return "";
}

UndoResult UndoRun::run() {
    if (target_.leagueBackupPath.empty()) {
        return fail(
            "There is no folder for the backups: HOME is not set and the password database "
            "gives this user no home folder." +
            std::string(kNothing));
    }
    io::FileLocks locks;
    if (Status locked =
            lockforupdate(locks, target_.leagueFile, target_.playerFile, target_.leagueBackupPath);
        !locked) {
        return fail(locked.message() + "." + kNothing + keptbackups());
    }
    if (!anybackups(files_)) {
        return fail("There is nothing to undo: " + io::folderofpath(target_.leagueBackupPath) +
                        " holds no backups of " + target_.leagueFile + ".",
                    UndoChange::disable);
    }

    // 1. What a cut-off run or undo left, brought to a whole state first.
    const Recovery recovery = recoverinterruptedrun(files_, locks);
    if (!recovery.status) return fail(recovery.message);
    reportrecovery(reporter_, recovery);
    // A cut-off undo is finished, or a cut-off run is put back: that was the undo. So it is
    // when all that was left of an undo that had restored both files was its backups.
    if (recovery.what == Recovered::undoFinished || recovery.what == Recovered::back ||
        recovery.what == Recovered::notWritten || !anybackups(files_)) {
        UndoResult result;
        result.status = Status::ok();
        result.restored = true;
        result.undo = anybackups(files_) ? UndoChange::keep : UndoChange::disable;
        result.recovery = recovery;
        return result;
    }

    // 2. The backups: this league's, whole.
    std::optional<RunRecord> record;
    if (Status read = readrecord(files_.record, record); !read) {
        return fail(read.message() + "." + kNothing + keptbackups());
    }
    std::string resolved;
    if (Status found = io::resolvedpath(target_.leagueFile, resolved); !found) {
        return fail(found.message() + "." + kNothing + keptbackups());
    }
    if (record && record->leagueFile != resolved &&
        !(record->earlierVersion && record->leagueFile == earlierspelling(target_.leagueFile))) {
        return fail(target_.leagueBackupPath + ": cannot restore: the backups were made from " +
                    record->leagueFile + ", not from " + resolved + "." + kNothing + keptbackups());
    }
    for (const std::string* backup : {&files_.league, &files_.player}) {
        if (!io::isregularfile(*backup)) {
            return fail(*backup + ": cannot restore: the backup file is missing." + kNothing +
                        keptbackups());
        }
    }
    io::FileBytes leagueBytes;
    io::FileBytes playerBytes;
    io::ContentsPrint leagueBackupPrint;
    io::ContentsPrint playerBackupPrint;
    {
        const io::ContentsPrint unknown;
        Status read = io::readwholefile(files_.league, leagueBytes);
        if (read) {
            read = backupprint(files_.league, leagueBytes, record ? record->leagueBefore : unknown,
                               leagueBackupPrint);
        }
        if (read) read = io::readwholefile(files_.player, playerBytes);
        if (read) {
            read = backupprint(files_.player, playerBytes, record ? record->playerBefore : unknown,
                               playerBackupPrint);
        }
        if (!read) return fail(read.message() + "." + kNothing + keptbackups());
    }

    // 3. Are the game files still what the run left? Unknown counts as no. Their prints are
    // taken in pieces: their bytes are only needed when they are not the run's (to keep them).
    const bool afterKnown = record && record->stage == RunStage::done &&
                            record->leagueAfter.known() && record->playerAfter.known();
    bool runs = false;
    if (afterKnown) {
        io::ContentsPrint leagueNow;
        io::ContentsPrint playerNow;
        runs = io::contentsprintoffile(target_.leagueFile, leagueNow) &&
               io::contentsprintoffile(target_.playerFile, playerNow) &&
               leagueNow == record->leagueAfter && playerNow == record->playerAfter;
    }
    GameFile league{Status::ok(), {}};
    GameFile player{Status::ok(), {}};
    if (!runs) {
        league = readgamefile(target_.leagueFile);
        player = readgamefile(target_.playerFile);
    }
    KeptPair kept;
    if (!runs) {
        kept = nextkeptpair(files_);
        if (overNewer_ == OverNewer::refuse) {
            std::string text;
            if (!league.read || !player.read) {
                text = "The league files cannot be read as they are now (" +
                       (!league.read ? league.read : player.read).message() +
                       "), so it is not known what the update left in them.";
            } else if (afterKnown) {
                text = "The league has changed since the update: " + target_.leagueFile + " and " +
                       target_.playerFile +
                       " no longer hold what the update left in them (the game may have played "
                       "on since then).";
            } else {
                text =
                    "The league may have changed since the update: it is not known what the "
                    "update left in " +
                    target_.leagueFile + " and " + target_.playerFile +
                    " (the run was cut off, or its end could not be recorded).";
            }
            text +=
                " Undo would put back the league as it was before the update, and everything "
                "that changed in it since the update would be lost from these files; they "
                "would be kept as " +
                kept.league + " and " + kept.player + ".";
            UndoResult result;
            result.status = Status::error(text);
            result.newerFiles = true;
            return result;
        }
    }

    // 4. Both game files can be written, then the restore, recorded first.
    for (const std::string* game : {&target_.leagueFile, &target_.playerFile}) {
        io::InPlaceFile file;
        Status ready = file.open(*game);
        if (ready) ready = file.close();
        if (!ready) return fail(ready.message() + "." + kNothing + keptbackups());
    }
    // Even the user's choice to go back loses nothing: the files as they are now stay, as a kept
    // pair of their own. A file that cannot be read cannot be kept, so it is not replaced either.
    const auto dropkept = [&] {
        for (const std::string* copy : {&kept.league, &kept.player}) {
            if (!copy->empty() && io::isregularfile(*copy)) (void)io::removefile(*copy);
        }
    };
    if (!runs) {
        Status keptcopy = !league.read ? league.read : player.read;
        if (keptcopy) keptcopy = io::writewholefile(kept.league, league.bytes);
        if (keptcopy) keptcopy = io::writewholefile(kept.player, player.bytes);
        if (!keptcopy) {
            dropkept();
            return fail(keptcopy.message() + "." + kNothing + keptbackups());
        }
    }
    RunRecord restoring = record.value_or(RunRecord{});
    restoring.stage = RunStage::restoring;
    restoring.earlierVersion = false;
    restoring.leagueFile = resolved;
    if (Status found = io::resolvedpath(target_.playerFile, restoring.playerFile); !found) {
        dropkept();
        return fail(found.message() + "." + kNothing + keptbackups());
    }
    restoring.leagueBefore = leagueBackupPrint;
    restoring.playerBefore = playerBackupPrint;
    restoring.writes.clear();
    Status marked =
        io::writewholefile(files_.record, recordtext(restoring), io::FolderFlush::byCaller);
    // The mark and the kept pair must survive a crash before the first game byte is written.
    if (marked) marked = io::flushfolder(io::folderofpath(files_.record));
    if (!marked) {
        // The mark may be in place all the same (only its flush failed): the record goes back
        // to what it said, so that no later command finishes a restore that never began.
        if (record) {
            (void)io::writewholefile(files_.record, recordtext(*record));
        } else if (io::isregularfile(files_.record)) {
            (void)io::removefile(files_.record);
        }
        dropkept();
        return fail(marked.message() + "." + kNothing + keptbackups());
    }
    const char* begun = " The restore has begun: undo again (or any update run) finishes it.";
    if (Status restored = io::overwritefile(target_.leagueFile, leagueBytes); !restored) {
        return fail(restored.message() + "." + begun + keptbackups());
    }
    if (Status restored = io::overwritefile(target_.playerFile, playerBytes); !restored) {
        return fail(restored.message() +
                    ". The league file was restored, the player file was not." + begun +
                    keptbackups());
    }

    UndoResult result;
    result.status = Status::ok();
    result.restored = true;
    result.undo = UndoChange::disable;
    result.kept = kept;
    result.leaguePrint = restoring.leagueBefore;
    result.playerPrint = restoring.playerBefore;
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
    if (!io::writewholefile(files_.record, recordtext(restoring))) {
        remove(files_.record, io::FolderFlush::bestEffort);
    }
    // The two backups in either order (the record says that both files are restored), then one
    // flush of the folder, and only then the record.
    remove(files_.league, io::FolderFlush::byCaller);
    remove(files_.player, io::FolderFlush::byCaller);
    (void)io::flushfolder(io::folderofpath(files_.record));  // as well as it can, as before
    if (cleared) remove(files_.record, io::FolderFlush::bestEffort);
    if (!cleared) {
        reporter_.messagebox(kProgramTitle,
                             "Both files were restored. " + cleared.message() +
                                 "; the next undo or update run clears it away.",
                             BoxIcon::warning);
    }
    return result;
}

UndoResult undolastupdate(ProgramState& state, Reporter& reporter, OverNewer overNewer) {
    UndoResult result = UndoRun(undotarget(state), reporter, overNewer).run();
    followrecovery(state.league, result.recovery);
    if (result.restored && result.leaguePrint.known()) {
        state.league.leagueFilePrint = result.leaguePrint;
        state.league.playerFilePrint = result.playerPrint;
    }
    return result;
}

}  // namespace dp
