// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/backup.h"

#include <cstring>

#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "updates/gamefiles.h"

namespace dp {
namespace {

// A record's file may not be larger than this: the writes of a run over 30 teams take a few
// tens of kilobytes.
constexpr std::int64_t kMaxRecordBytes = std::int64_t{1} << 24;

// Removes the file at path when it is there. Returns what failed, or nothing.
Status removeifthere(const std::string& path) {
    if (!io::isregularfile(path)) return Status::ok();
    return io::removefile(path);
}

// Whether current is before with some of writes made, each byte of a write either as before or
// as the write has it, and every other byte as before: what a run that was cut off while it
// wrote leaves (and never what the game leaves when it saves a week).
bool partlywritten(std::string_view current, std::string_view before,
                   const std::vector<RecordedWrite>& writes, bool playerFile) {
    if (current.size() != before.size()) return false;
    std::vector<bool> covered;  // only built when a byte differs
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i] == before[i]) continue;
        bool allowed = false;
        for (const RecordedWrite& write : writes) {
            if (write.playerFile != playerFile) continue;
            const auto from = static_cast<std::size_t>(write.position - 1);
            if (i >= from && i < from + write.bytes.size() && write.bytes[i - from] == current[i]) {
                allowed = true;
                break;
            }
        }
        if (!allowed) return false;
    }
    return true;
}

// Renames the new files that are still there over the ones in place, the record last. The two
// backups may land in either order (while the new record is pending, recovery places whichever
// is left), so the folder is flushed once after both; the record's rename waits until that flush
// is known to have worked, since a record in place before its backups would leave them to be
// cleared away as a cut-off run's.
Status placenew(const BackupFiles& files) {
    bool renamed = false;
    for (const auto& [from, to] : {std::pair{&files.pendingLeague, &files.league},
                                   std::pair{&files.pendingPlayer, &files.player}}) {
        if (!io::isregularfile(*from)) continue;
        if (Status moved = io::renamefile(*from, *to, io::FolderFlush::byCaller); !moved) {
            return moved;
        }
        renamed = true;
    }
    if (renamed) {
        if (Status flushed = io::flushfolder(io::folderofpath(files.record)); !flushed) {
            return flushed;
        }
    }
    if (!io::isregularfile(files.pendingRecord)) return Status::ok();
    return io::renamefile(files.pendingRecord, files.record);
}

Status removetemporaries(const BackupFiles& files) {
    for (const std::string* name :
         {&files.league, &files.player, &files.record, &files.pendingLeague, &files.pendingPlayer,
          &files.pendingRecord}) {
        if (Status removed = io::removestaletemporaries(*name); !removed) return removed;
    }
    return Status::ok();
}

Recovery failed(Status status) {
    Recovery result;
    result.message = status.message();
    result.status = std::move(status);
    result.what = Recovered::failed;
    return result;
}

Recovery recovered(Recovered what, std::string message) {
    Recovery result;
    result.what = what;
    result.message = std::move(message);
    return result;
}

// The game files a record names, and what they hold now.
struct GameBytes {
    std::string leagueFile;
    std::string playerFile;
    std::string league;
    std::string player;
};

Status readgame(const RunRecord& record, GameBytes& game) {
    game.leagueFile = record.leagueFile;
    game.playerFile = record.playerFile;
    if (Status read = io::readwholefile(game.leagueFile, game.league); !read) return read;
    return io::readwholefile(game.playerFile, game.player);
}

Status lockrecorded(io::FileLocks& locks, const RunRecord& record) {
    for (const std::string* game : {&record.leagueFile, &record.playerFile}) {
        if (game->empty() || !io::pathexists(*game)) continue;
        if (Status locked = lockgamefile(locks, *game, io::LockKind::exclusive); !locked) {
            return locked;
        }
    }
    return Status::ok();
}

// A backup's bytes, checked against the print the record holds of it.
Status readbackup(const std::string& path, const io::ContentsPrint& print, std::string& bytes) {
    if (Status read = io::readwholefile(path, bytes); !read) return read;
    if (!print.known()) return Status::ok();
    io::ContentsPrint taken;
    Status checked = backupprint(path, bytes, print, taken);
    if (!checked) bytes.clear();
    return checked;
}

// A run cut off after its new backups and record were complete: put back, however much of its
// writes had reached the files (all of them too), and left alone when the league changed since.
// Back, not forward: a run holds its lines until its writes are done, so a cut-off run has told
// the user nothing, and running it again loses nothing; going forward would let the next run's
// backups replace the only copy of the league as it was before the cut-off one.
Recovery recoverwriting(const BackupFiles& files, RunRecord record) {
    const std::string& league = record.leagueFile;
    GameBytes game;
    if (Status read = readgame(record, game); !read) {
        return failed(Status::error(read.message() + ". An update run of " + league +
                                    " was cut off and cannot be finished or put back now; its "
                                    "backups are kept in " +
                                    io::folderofpath(files.league) + "."));
    }
    std::string leagueBefore;
    std::string playerBefore;
    Status read = readbackup(files.pendingLeague, record.leagueBefore, leagueBefore);
    if (read) read = readbackup(files.pendingPlayer, record.playerBefore, playerBefore);
    if (!read) {
        return failed(Status::error(read.message() + ". An update run of " + league +
                                    " was cut off; nothing was changed."));
    }
    const bool leagueOurs = partlywritten(game.league, leagueBefore, record.writes, false);
    const bool playerOurs = partlywritten(game.player, playerBefore, record.writes, true);
    if (!leagueOurs || !playerOurs) {
        // Someone else wrote the files after the run was cut off (the game saved a week): that
        // is a whole state of its own, and it is left as it is. The run's backups are the only
        // copy of the league before it, so they go in place, with nothing known of what the run
        // left: undo asks before it restores them.
        if (Status placed = placenewascutoff(files, record); !placed) return failed(placed);
        return recovered(Recovered::changedSince,
                         "An update run of " + league +
                             " was cut off, and the league files have been changed since (the "
                             "game may have played on): they were left as they are. The backups "
                             "of the league as it was before that run are kept; Undo Last Update "
                             "puts them back, and asks first.");
    }
    const bool leagueWritten = game.league != leagueBefore;
    const bool playerWritten = game.player != playerBefore;
    struct PutBack {
        bool written;
        const std::string* path;
        const std::string* bytes;
    };
    for (const PutBack& file : {PutBack{leagueWritten, &game.leagueFile, &leagueBefore},
                                PutBack{playerWritten, &game.playerFile, &playerBefore}}) {
        if (!file.written) continue;
        if (Status restored = io::overwritefile(*file.path, *file.bytes); !restored) {
            return failed(Status::error(restored.message() + ". An update run of " + league +
                                        " was cut off while it wrote; putting back what it wrote "
                                        "failed, and is tried again by the next command; its "
                                        "backups are kept."));
        }
    }
    discardnewbackups(files);
    if (!leagueWritten && !playerWritten) {
        return recovered(Recovered::notWritten, "An update run of " + league +
                                                    " was cut off before it wrote anything; "
                                                    "nothing was changed.");
    }
    return recovered(Recovered::back,
                     "An update run of " + league +
                         " was cut off while it wrote: the league file and the player file were "
                         "put back as they were before that run. Run the update again.");
}

// An undo cut off after it began to write the backups back: it is finished (the user had
// agreed to it), or, when only deleting the backups was left, that is done.
Recovery recoverrestoring(const BackupFiles& files, RunRecord record) {
    const std::string& league = record.leagueFile;
    const bool leagueThere = io::isregularfile(files.league);
    const bool playerThere = io::isregularfile(files.player);
    if (record.stage == RunStage::restoring && (!leagueThere || !playerThere)) {
        // Only when both files already hold the backups' bytes may the rest go.
        GameBytes game;
        const bool done = record.leagueBefore.known() && record.playerBefore.known() &&
                          readgame(record, game) &&
                          io::contentsprint(game.league) == record.leagueBefore &&
                          io::contentsprint(game.player) == record.playerBefore;
        if (!done) {
            return failed(Status::error(
                (leagueThere ? files.player : files.league) +
                ": the backup file is missing, so the undo of " + league +
                " that was cut off cannot be finished. Nothing was changed; the " +
                ((leagueThere || playerThere) ? "other backup is" : "record is") + " kept."));
        }
        record.stage = RunStage::restored;
    }
    if (record.stage == RunStage::restoring) {
        std::string leagueBytes;
        std::string playerBytes;
        Status ready = readbackup(files.league, record.leagueBefore, leagueBytes);
        if (ready) ready = readbackup(files.player, record.playerBefore, playerBytes);
        if (ready) ready = io::overwritefile(record.leagueFile, leagueBytes);
        if (ready) ready = io::overwritefile(record.playerFile, playerBytes);
        if (!ready) {
            return failed(Status::error(ready.message() + ". The undo of " + league +
                                        " that was cut off could not be finished; both backups "
                                        "are kept, and the next command tries again."));
        }
        record.stage = RunStage::restored;
        (void)io::writewholefile(files.record, recordtext(record));
    }
    // Both files hold the backups' bytes: the backups go, their record last.
    Status removed = removeifthere(files.league);
    if (removed) removed = removeifthere(files.player);
    if (removed) removed = removeifthere(files.record);
    if (!removed) return failed(removed);
    Recovery result = recovered(Recovered::undoFinished,
                                "An undo of " + league +
                                    " was cut off; it has been finished: the league is as it was "
                                    "before the last update run.");
    result.leagueAfterRun = record.leagueAfter;
    result.playerAfterRun = record.playerAfter;
    result.leagueNow = record.leagueBefore;
    result.playerNow = record.playerBefore;
    return result;
}

}  // namespace

void setbackuppaths(ProgramState& state, const std::string& folder) {
    if (folder.empty()) {
        state.leagueBackupPath.clear();
        state.playerBackupPath.clear();
        return;
    }
    const std::string base = io::withslash(folder) + state.league.leagueName;
    state.leagueBackupPath = base + ".tbf1";
    state.playerBackupPath = base + ".tbf2";
}

BackupFiles backupfiles(const std::string& leagueBackupPath, const std::string& playerBackupPath) {
    const std::string record = leagueBackupPath + ".source";
    return {leagueBackupPath,          playerBackupPath,          record,
            leagueBackupPath + ".new", playerBackupPath + ".new", record + ".new"};
}

BackupFiles backupfiles(const ProgramState& state) {
    return backupfiles(state.leagueBackupPath, state.playerBackupPath);
}

std::string backupsourcepath(const ProgramState& state) {
    return backupfiles(state).record;
}

bool anybackups(const BackupFiles& files) {
    for (const std::string* name :
         {&files.league, &files.player, &files.record, &files.pendingLeague, &files.pendingPlayer,
          &files.pendingRecord}) {
        if (!name->empty() && io::isregularfile(*name)) return true;
    }
    return false;
}

KeptPair nextkeptpair(const BackupFiles& files) {
    for (int k = 1;; ++k) {
        const std::string suffix = ".replaced." + std::to_string(k);
        KeptPair pair{files.league + suffix, files.player + suffix};
        if (!io::pathexists(pair.league) && !io::pathexists(pair.player)) return pair;
    }
}

Status readrecord(const std::string& path, std::optional<RunRecord>& record) {
    record.reset();
    if (!io::pathexists(path)) return Status::ok();
    std::string text;
    if (Status read = io::readwholefile(path, text, kMaxRecordBytes); !read) return read;
    record = parserecord(text);
    if (!record) {
        return Status::error(path +
                             ": the record of the backups is damaged (it is not one that "
                             "DepthPost wrote); nothing was changed");
    }
    return Status::ok();
}

Status makenewbackups(const BackupFiles& files, std::string_view leagueBytes,
                      std::string_view playerBytes, const RunRecord& record) {
    // Both backups' names survive a crash before the record's does (a record never names
    // backups that a crash took away), and all three before the first game byte is written:
    // one flush of the folder after each step.
    const std::string folder = io::folderofpath(files.pendingRecord);
    constexpr io::FolderFlush kLater = io::FolderFlush::byCaller;
    Status made = io::writewholefile(files.pendingLeague, leagueBytes, kLater);
    if (made) made = io::writewholefile(files.pendingPlayer, playerBytes, kLater);
    if (made) made = io::flushfolder(folder);
    if (made) made = io::writewholefile(files.pendingRecord, recordtext(record), kLater);
    if (made) made = io::flushfolder(folder);
    if (!made) discardnewbackups(files);
    return made;
}

Status marknewbackupsdone(const BackupFiles& files, RunRecord record) {
    record.stage = RunStage::done;
    record.writes.clear();
    Status marked =
        io::writewholefile(files.pendingRecord, recordtext(record), io::FolderFlush::byCaller);
    if (marked) marked = io::flushfolder(io::folderofpath(files.pendingRecord));
    return marked;
}

Status placenewbackups(const BackupFiles& files) {
    return placenew(files);
}

Status placenewascutoff(const BackupFiles& files, RunRecord record) {
    record.stage = RunStage::cutOff;
    record.leagueAfter = io::ContentsPrint{};
    record.playerAfter = io::ContentsPrint{};
    record.writes.clear();
    Status placed = io::writewholefile(files.pendingRecord, recordtext(record));
    if (placed) placed = placenew(files);
    return placed;
}

void discardnewbackups(const BackupFiles& files) {
    // The record first: without it the new backups are known to be incomplete.
    for (const std::string* name :
         {&files.pendingRecord, &files.pendingLeague, &files.pendingPlayer}) {
        (void)removeifthere(*name);
    }
}

Recovery recoverinterruptedrun(const BackupFiles& files, io::FileLocks& locks) {
    if (files.league.empty() || !io::isfolder(io::folderofpath(files.league))) return {};
    Recovery result;
    std::optional<RunRecord> pending;
    if (Status read = readrecord(files.pendingRecord, pending); !read) return failed(read);
    if (pending) {
        if (Status locked = lockrecorded(locks, *pending); !locked) return failed(locked);
        if (pending->stage == RunStage::writing) {
            result = recoverwriting(files, *pending);
            if (!result.status) return result;
        } else if (Status placed = placenew(files); !placed) {
            // A run that had written everything and said so: only its renames were left.
            return failed(placed);
        }
    } else {
        // New backups without their record are incomplete: the pair in place is the last run's.
        for (const std::string* name : {&files.pendingLeague, &files.pendingPlayer}) {
            if (Status removed = removeifthere(*name); !removed) return failed(removed);
        }
    }
    if (Status removed = removetemporaries(files); !removed) return failed(removed);

    std::optional<RunRecord> placed;
    if (Status read = readrecord(files.record, placed); !read) return failed(read);
    if (placed && (placed->stage == RunStage::restoring || placed->stage == RunStage::restored)) {
        if (placed->playerFile.empty()) {
            placed->playerFile = leaguefilenames(placed->leagueFile).playerFile;
        }
        if (Status locked = lockrecorded(locks, *placed); !locked) return failed(locked);
        const Recovery undone = recoverrestoring(files, *placed);
        // An undo whose only leftover was its backups needs no word.
        if (!undone.status || placed->stage == RunStage::restoring) return undone;
    }
    return result;
}

void reportrecovery(Reporter& reporter, const Recovery& recovery) {
    if (recovery.what == Recovered::nothing) return;
    reporter.messagebox(kProgramTitle, recovery.message, BoxIcon::warning);
}

void followrecovery(LeagueModel& league, const Recovery& recovery) {
    if (recovery.what != Recovered::undoFinished || !recovery.leagueNow.known()) return;
    if (league.leagueFilePrint == recovery.leagueAfterRun &&
        league.playerFilePrint == recovery.playerAfterRun) {
        league.leagueFilePrint = recovery.leagueNow;
        league.playerFilePrint = recovery.playerNow;
    }
}

namespace {

BackupFiles backupsofleague(const std::string& leaguePath, const std::string& backupFolder) {
    const std::string base = io::withslash(backupFolder) + leaguefilenames(leaguePath).leagueName;
    return backupfiles(base + ".tbf1", base + ".tbf2");
}

bool hasrunfiles(const BackupFiles& files) {
    return io::isregularfile(files.pendingRecord) || io::isregularfile(files.record) ||
           io::isregularfile(files.pendingLeague) || io::isregularfile(files.pendingPlayer);
}

}  // namespace

std::string recoveryfolder(const std::string& leaguePath, const std::string& backupFolder) {
    if (backupFolder.empty()) return {};
    const BackupFiles files = backupsofleague(leaguePath, backupFolder);
    return hasrunfiles(files) ? io::folderofpath(files.league) : std::string();
}

Recovery recoverbeforeopen(const std::string& leaguePath, const std::string& backupFolder) {
    if (backupFolder.empty()) return {};
    const BackupFiles files = backupsofleague(leaguePath, backupFolder);
    if (!hasrunfiles(files)) return {};
    io::FileLocks locks;
    const io::LockResult locked =
        locks.lockfolder(io::folderofpath(files.league), io::LockKind::exclusive);
    if (!locked) return failed(locked.status);
    return recoverinterruptedrun(files, locks);
}

Status backupprint(const std::string& path, std::string_view bytes,
                   const io::ContentsPrint& recorded, io::ContentsPrint& print) {
    print = io::contentsprint(bytes);
    if (recorded.known() && print != recorded) {
        return Status::error(path +
                             ": the backup does not hold what the update run backed up (it was "
                             "changed since)");
    }
    return Status::ok();
}

}  // namespace dp
