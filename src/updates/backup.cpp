// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/backup.h"

#include <cstring>
#include <filesystem>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "updates/gamefiles.h"

namespace dp {
namespace {

// A record's file may not be larger than this: the writes of a run over 30 teams take a few
// tens of kilobytes.
constexpr std::int64_t kMaxRecordBytes = std::int64_t{1} << 24;

// True when anything is at path itself: a file of any kind, a folder, a link (even one that
// leads nowhere).
bool somethingat(const std::string& path) {
    io::PathFacts facts;
    return io::pathfacts(path, facts) && facts.exists;
}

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
    // The run's history entry first: once its backups replace the earlier ones, the entry is the
    // only copy of the league as it was before the earlier run.
    if (io::isregularfile(files.pendingRecord)) {
        if (Status entry = placependingentry(historyfolder(files)); !entry) return entry;
    }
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
    // Not flushed: a crash that takes this rename away leaves the new record (stage done)
    // beside the placed backups, and the next command's recovery renames it again; the state is
    // the same either way.
    return io::renamefile(files.pendingRecord, files.record, io::FolderFlush::byCaller);
}

Status removetemporaries(const BackupFiles& files) {
    for (const std::string* name :
         {&files.league, &files.player, &files.record, &files.pendingLeague, &files.pendingPlayer,
          &files.pendingRecord}) {
        if (Status removed = io::removestaletemporaries(*name); !removed) return removed;
    }
    if (!io::isfolder(historyfolder(files))) return Status::ok();
    return io::removestaletemporaries(pendingentrypath(historyfolder(files)));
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

// The given league's two game files, opened to be read and written in place: every check and
// every write of recovery goes through these descriptors, never through the paths again, so that
// a path that another program points elsewhere meanwhile leads no write astray.
struct GameFiles {
    io::InPlaceFile league;
    io::InPlaceFile player;
};

Status opengame(const GivenLeague& given, GameFiles& game) {
    if (Status opened = game.league.open(given.leagueFile); !opened) return opened;
    return game.player.open(given.playerFile);
}

// Both files' bytes, read through their descriptors.
Status readgame(GameFiles& game, io::FileBytes& league, io::FileBytes& player) {
    if (Status read = game.league.readall(league); !read) return read;
    return game.player.readall(player);
}

Status lockgiven(io::FileLocks& locks, const GivenLeague& given) {
    for (const std::string* game : {&given.leagueFile, &given.playerFile}) {
        if (game->empty() || !io::pathexists(*game)) continue;
        if (Status locked = lockgamefile(locks, *game, io::LockKind::exclusive); !locked) {
            return locked;
        }
    }
    return Status::ok();
}

// A backup's bytes, read only when it is the program's own file, and checked against the print
// the record holds of it.
Status readbackup(const std::string& path, const io::ContentsPrint& print, io::FileBytes& bytes) {
    if (Status read = io::readownfile(path, bytes); !read) return read;
    if (!print.known()) return Status::ok();
    io::ContentsPrint taken;
    Status checked = backupprint(path, bytes, print, taken);
    if (!checked) bytes.clear();
    return checked;
}

// The league file's name as records of earlier versions wrote it: absolute and normalised as
// text, links not followed.
std::string earlierspelling(const std::string& path) {
    const std::string full = io::isabsolutepath(path) ? path : io::currentfolder() + path;
    return std::filesystem::path(full).lexically_normal().string();
}

// What a run cut off while it wrote left: the game files (open, and their bytes now) and the
// new backups' bytes (the files before the run).
struct CutOffRun {
    GameFiles game;
    io::FileBytes leagueNow;
    io::FileBytes playerNow;
    io::FileBytes leagueBefore;
    io::FileBytes playerBefore;
};

// Reads what the cut-off run left; a failure is the recovery's, with its message.
std::optional<Recovery> readcutoffrun(const BackupFiles& files, const GivenLeague& given,
                                      const RunRecord& record, CutOffRun& run) {
    const std::string& league = given.leagueFile;
    Status opened = opengame(given, run.game);
    if (opened) opened = readgame(run.game, run.leagueNow, run.playerNow);
    if (!opened) {
        return failed(Status::error(opened.message() + ". An update run of " + league +
                                    " was cut off and cannot be finished or put back now; its "
                                    "backups are kept in " +
                                    io::folderofpath(files.league) + "."));
    }
    Status read = readbackup(files.pendingLeague, record.leagueBefore, run.leagueBefore);
    if (read) read = readbackup(files.pendingPlayer, record.playerBefore, run.playerBefore);
    if (!read) {
        return failed(Status::error(read.message() + ". An update run of " + league +
                                    " was cut off; nothing was changed."));
    }
    return std::nullopt;
}

// Writes back what the cut-off run wrote into each file it wrote (whole, through its
// descriptor), then drops its new backups.
Recovery putbackcutoffrun(const BackupFiles& files, const GivenLeague& given, CutOffRun& run) {
    const bool leagueWritten = run.leagueNow.view() != run.leagueBefore.view();
    const bool playerWritten = run.playerNow.view() != run.playerBefore.view();
    struct PutBack {
        bool written;
        io::InPlaceFile* file;
        const io::FileBytes* bytes;
    };
    for (const PutBack& file : {PutBack{leagueWritten, &run.game.league, &run.leagueBefore},
                                PutBack{playerWritten, &run.game.player, &run.playerBefore}}) {
        if (!file.written) continue;
        if (Status restored = rewritewhole(*file.file, *file.bytes); !restored) {
            return failed(Status::error(restored.message() + ". An update run of " +
                                        given.leagueFile +
                                        " was cut off while it wrote; putting back what it wrote "
                                        "failed, and is tried again by the next command; its "
                                        "backups are kept."));
        }
    }
    discardnewbackups(files);
    if (!leagueWritten && !playerWritten) {
        return recovered(Recovered::notWritten, "An update run of " + given.leagueFile +
                                                    " was cut off before it wrote anything; "
                                                    "nothing was changed.");
    }
    return recovered(Recovered::back,
                     "An update run of " + given.leagueFile +
                         " was cut off while it wrote: the league file and the player file were "
                         "put back as they were before that run. Run the update again.");
}

// A run cut off after its new backups and record were complete: put back, however much of its
// writes had reached the files (all of them too), and left alone when the league changed since.
// Back, not forward: a run holds its lines until its writes are done, so a cut-off run has told
// the user nothing, and running it again loses nothing; going forward would let the next run's
// backups replace the only copy of the league as it was before the cut-off one.
Recovery recoverwriting(const BackupFiles& files, const GivenLeague& given, RunRecord record) {
    CutOffRun run;
    if (std::optional<Recovery> failure = readcutoffrun(files, given, record, run)) {
        return *failure;
    }
    if (!partlywritten(run.leagueNow, run.leagueBefore, record.writes, false) ||
        !partlywritten(run.playerNow, run.playerBefore, record.writes, true)) {
        // Someone else wrote the files after the run was cut off (the game saved a week): that
        // is a whole state of its own, and it is left as it is. The run's backups are the only
        // copy of the league before it, so they go in place, with nothing known of what the run
        // left: undo asks before it restores them.
        if (Status placed = placecutoffbackups(files, record); !placed) return failed(placed);
        return recovered(Recovered::changedSince,
                         "An update run of " + given.leagueFile +
                             " was cut off, and the league files have been changed since (the "
                             "game may have played on): they were left as they are. The backups "
                             "of the league as it was before that run are kept; Undo Last Update "
                             "puts them back, and asks first.");
    }
    return putbackcutoffrun(files, given, run);
}

// An undo cut off after it began to write the backups back: it is finished (the user had
// agreed to it), or, when only deleting the backups was left, that is done.
Recovery recoverrestoring(const BackupFiles& files, const GivenLeague& given, RunRecord record) {
    const std::string& league = given.leagueFile;
    const bool leagueThere = io::isregularfile(files.league);
    const bool playerThere = io::isregularfile(files.player);
    if (record.stage == RunStage::restoring && (!leagueThere || !playerThere)) {
        // Only when both files already hold the backups' bytes may the rest go.
        GameFiles game;
        io::ContentsPrint leagueNow;
        io::ContentsPrint playerNow;
        const bool done = record.leagueBefore.known() && record.playerBefore.known() &&
                          opengame(given, game) && game.league.print(leagueNow) &&
                          game.player.print(playerNow) && leagueNow == record.leagueBefore &&
                          playerNow == record.playerBefore;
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
        io::FileBytes leagueBytes;
        io::FileBytes playerBytes;
        GameFiles game;
        Status ready = readbackup(files.league, record.leagueBefore, leagueBytes);
        if (ready) ready = readbackup(files.player, record.playerBefore, playerBytes);
        if (ready) ready = opengame(given, game);
        if (ready) ready = rewritewhole(game.league, leagueBytes);
        if (ready) ready = rewritewhole(game.player, playerBytes);
        if (!ready) {
            return failed(Status::error(ready.message() + ". The undo of " + league +
                                        " that was cut off could not be finished; both backups "
                                        "are kept, and the next command tries again."));
        }
        record.stage = RunStage::restored;
        (void)io::writewholefile(files.record, recordtext(record), io::FolderFlush::bestEffort,
                                 io::modelike(given.leagueFile));
    }
    // Both files hold the backups' bytes: the backups go, their record last.
    Status removed = removeifthere(files.league);
    if (removed) removed = removeifthere(files.player);
    if (removed) removed = removeifthere(files.record);
    if (!removed) return failed(removed);
    const std::string beforeWhat = record.historyRun > 0
                                       ? "update run " + std::to_string(record.historyRun)
                                       : std::string("the last update run");
    Recovery result = recovered(Recovered::undoFinished,
                                "An undo of " + league +
                                    " was cut off; it has been finished: the league is as it was "
                                    "before " +
                                    beforeWhat + ".");
    result.leagueAfterRun = record.leagueAfter;
    result.playerAfterRun = record.playerAfter;
    result.leagueNow = record.leagueBefore;
    result.playerNow = record.playerBefore;
    return result;
}

// The league whose backups lie in files, as the backups' own name tells it: for a message about
// backups whose record is not there.
std::string leaguenameofbackups(const BackupFiles& files) {
    std::string name = io::nameofpath(files.league);
    if (name.ends_with(kLeagueBackupSuffix)) name.resize(name.size() - kLeagueBackupSuffix.size());
    return name;
}

}  // namespace

BackupPair backuppair(const std::string& folder, const std::string& leagueName) {
    if (folder.empty()) return {};
    const std::string base = io::withseparator(folder) + leagueName;
    return {base + std::string(kLeagueBackupSuffix), base + std::string(kPlayerBackupSuffix)};
}

void setbackuppaths(ProgramState& state, const std::string& folder) {
    BackupPair pair = backuppair(folder, state.league.leagueName);
    state.leagueBackupPath = std::move(pair.league);
    state.playerBackupPath = std::move(pair.player);
}

BackupFiles backupfiles(const std::string& leagueBackupPath, const std::string& playerBackupPath) {
    const std::string record = leagueBackupPath + std::string(kRecordSuffix);
    const std::string pending(kPendingSuffix);
    return {leagueBackupPath,           playerBackupPath,           record,
            leagueBackupPath + pending, playerBackupPath + pending, record + pending};
}

std::string historyfolder(const BackupFiles& files) {
    if (files.league.empty()) return {};
    std::string base = files.league;
    if (base.ends_with(kLeagueBackupSuffix)) base.resize(base.size() - kLeagueBackupSuffix.size());
    return base + ".history";
}

History historyofleague(const BackupFiles& files, const GivenLeague& given) {
    History history = readhistory(historyfolder(files));
    std::erase_if(history.entries, [&given](const HistoryEntry& entry) {
        RunRecord asRecord;
        asRecord.leagueFile = entry.leagueFile;
        asRecord.playerFile = entry.playerFile;
        return !recordofleague(asRecord, given, entry.path);
    });
    return history;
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
    // A run cut off right after its history entry, before its backups.
    return pendingentrythere(historyfolder(files));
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
    io::PathFacts facts;
    if (Status looked = io::pathfacts(path, facts); !looked) return looked;
    if (!facts.exists) return Status::ok();
    std::string text;
    if (Status read = io::readownfile(path, text, kMaxRecordBytes); !read) return read;
    record = parserecord(text);
    if (!record) {
        return Status::error(path +
                             ": the record of the backups is damaged (it is not one that "
                             "DepthPost wrote); nothing was changed");
    }
    return Status::ok();
}

Status makenewbackups(const BackupFiles& files, const std::vector<std::string_view>& leagueBytes,
                      const std::vector<std::string_view>& playerBytes, const RunRecord& record) {
    // Both backups' names survive a crash before the record's does (a record never names
    // backups that a crash took away), and all three before the first game byte is written:
    // one flush of the folder after each step.
    // Each is as private as the league file: never readable by anyone the league is not.
    const std::string folder = io::folderofpath(files.pendingRecord);
    constexpr io::FolderFlush kLater = io::FolderFlush::byCaller;
    const io::FileMode mode = io::modelike(record.leagueFile);
    Status made = io::writewholefile(files.pendingLeague, leagueBytes, kLater, mode);
    if (made) made = io::writewholefile(files.pendingPlayer, playerBytes, kLater, mode);
    if (made) made = io::flushfolder(folder);
    if (made) made = io::writewholefile(files.pendingRecord, recordtext(record), kLater, mode);
    if (made) made = io::flushfolder(folder);
    if (!made) discardnewbackups(files);
    return made;
}

Status marknewbackupsdone(const BackupFiles& files, RunRecord record) {
    record.stage = RunStage::done;
    record.writes.clear();
    Status marked = io::writewholefile(files.pendingRecord, recordtext(record),
                                       io::FolderFlush::byCaller, io::modelike(record.leagueFile));
    if (marked) marked = io::flushfolder(io::folderofpath(files.pendingRecord));
    return marked;
}

Status placenewbackups(const BackupFiles& files) {
    return placenew(files);
}

Status placecutoffbackups(const BackupFiles& files, RunRecord record) {
    record.stage = RunStage::cutOff;
    record.leagueAfter = io::ContentsPrint{};
    record.playerAfter = io::ContentsPrint{};
    record.writes.clear();
    Status placed =
        io::writewholefile(files.pendingRecord, recordtext(record), io::FolderFlush::bestEffort,
                           io::modelike(record.leagueFile));
    if (placed) placed = placenew(files);
    return placed;
}

void discardnewbackups(const BackupFiles& files) {
    // The record first: without it the new backups are known to be incomplete.
    for (const std::string* name :
         {&files.pendingRecord, &files.pendingLeague, &files.pendingPlayer}) {
        (void)removeifthere(*name);
    }
    (void)discardpendingentry(historyfolder(files));
}

Status recordofleague(const RunRecord& record, const GivenLeague& given,
                      const std::string& recordPath) {
    std::string league;
    std::string player;
    Status resolved = io::resolvedpath(given.leagueFile, league);
    if (resolved) resolved = io::resolvedpath(given.playerFile, player);
    if (!resolved) return resolved;
    // The program records absolute paths, links resolved, without a zero byte (which would cut
    // the path short); a record with any other is not one of its own runs.
    const auto recorded = [](const std::string& path) {
        return !path.empty() && path.find('\0') == std::string::npos && io::isabsolutepath(path);
    };
    // One file however it is spelled: the same file where both are there (on Windows also
    // another letter case, a short name, Wine's Z: for a drive), else the same resolved path.
    const bool sameLeague =
        recorded(record.leagueFile) &&
        (io::samefile(record.leagueFile, given.leagueFile) ||
         (record.earlierVersion && record.leagueFile == earlierspelling(given.leagueFile)));
    // A record of an earlier version names no player file: it is the league file's own.
    const bool samePlayer =
        record.playerFile.empty() ||
        (recorded(record.playerFile) && io::samefile(record.playerFile, given.playerFile));
    if (sameLeague && samePlayer) return Status::ok();
    const std::string other = io::shownbytes(sameLeague ? record.playerFile : record.leagueFile);
    // The pair's name, from the record's: NAME.tbf1.source (or .source.new while a run is on).
    std::string name = io::nameofpath(recordPath);
    for (const std::string_view suffix : {kPendingSuffix, kRecordSuffix, kLeagueBackupSuffix}) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
        }
    }
    name = io::shownbytes(name);
    return Status::error(io::shownbytes(recordPath) + ": these backups are of an update run of " +
                         other + ", not of " + (sameLeague ? player : league) +
                         ": nothing was changed. Open that league to finish or undo its run, or "
                         "move " +
                         name + std::string(kLeagueBackupSuffix) + ", " + name +
                         std::string(kPlayerBackupSuffix) + " and their records out of " +
                         io::folderofpath(recordPath));
}

namespace {

// What a record left beside the backups may make recovery do: only when it is of the league the
// command was given, and that league's files are there to be written in place.
Status mayrecover(const RunRecord& record, const GivenLeague& given,
                  const std::string& recordPath) {
    if (Status ours = recordofleague(record, given, recordPath); !ours) {
        return Status::error(ours.message() + ".");
    }
    for (const std::string* game : {&given.leagueFile, &given.playerFile}) {
        if (!io::isregularfile(*game)) {
            return Status::error(*game + ": the file is not there, so the update run or undo of " +
                                 given.leagueFile +
                                 " that was cut off cannot be finished; nothing was changed, and "
                                 "its backups are kept in " +
                                 io::folderofpath(recordPath) + ".");
        }
    }
    return Status::ok();
}

// What a record left beside the backups: read, and checked to be of the given league.
Status readrecordofleague(const std::string& path, const GivenLeague& given,
                          std::optional<RunRecord>& record) {
    if (Status read = readrecord(path, record); !read) return read;
    if (!record) return Status::ok();
    if (record->playerFile.empty()) record->playerFile = given.playerFile;
    return mayrecover(*record, given, path);
}

}  // namespace

Recovery recoverinterruptedrun(const BackupFiles& files, const GivenLeague& given,
                               io::FileLocks& locks) {
    if (files.league.empty() || !io::isfolder(io::folderofpath(files.league))) return {};
    if (Status trusted = io::checktrustedfolder(io::folderofpath(files.league)); !trusted) {
        return failed(trusted);
    }
    Recovery result;
    std::optional<RunRecord> pending;
    if (Status read = readrecordofleague(files.pendingRecord, given, pending); !read) {
        return failed(read);
    }
    if (pending) {
        if (Status locked = lockgiven(locks, given); !locked) return failed(locked);
        if (pending->stage == RunStage::writing) {
            result = recoverwriting(files, given, *pending);
            if (!result.status) return result;
        } else if (Status placed = placenew(files); !placed) {
            // A run that had written everything and said so: only its renames were left.
            return failed(placed);
        }
    } else if (somethingat(files.pendingLeague) || somethingat(files.pendingPlayer) ||
               pendingentrythere(historyfolder(files))) {
        // New backups without their record are incomplete: the run was cut off before it wrote
        // anything, and the pair in place is still the last run's.
        for (const std::string* name : {&files.pendingLeague, &files.pendingPlayer}) {
            if (!somethingat(*name)) continue;
            if (Status removed = io::removefile(*name); !removed) return failed(removed);
        }
        if (Status removed = discardpendingentry(historyfolder(files)); !removed) {
            return failed(removed);
        }
        result = recovered(Recovered::notWritten,
                           "An update run of a league named " +
                               io::shownbytes(leaguenameofbackups(files)) +
                               " was cut off before it wrote anything (its backups were not "
                               "complete); nothing was changed.");
    }
    if (Status removed = removetemporaries(files); !removed) return failed(removed);

    std::optional<RunRecord> placed;
    if (Status read = readrecord(files.record, placed); !read) return failed(read);
    if (placed && (placed->stage == RunStage::restoring || placed->stage == RunStage::restored)) {
        if (placed->playerFile.empty()) placed->playerFile = given.playerFile;
        if (Status ours = mayrecover(*placed, given, files.record); !ours) return failed(ours);
        if (Status locked = lockgiven(locks, given); !locked) return failed(locked);
        const Recovery undone = recoverrestoring(files, given, *placed);
        // An undo whose only leftover was its backups needs no word.
        if (!undone.status || placed->stage == RunStage::restoring) return undone;
    }
    return result;
}

Recovery lookatinterruptedrun(const BackupFiles& files, const GivenLeague& given) {
    if (files.league.empty() || !io::isfolder(io::folderofpath(files.league))) return {};
    const auto told = [](Recovered what, const std::string& found, const std::string& then) {
        return recovered(what, found + " " + then + " This dry run changed nothing.");
    };
    if (Status trusted = io::checktrustedfolder(io::folderofpath(files.league)); !trusted) {
        return failed(trusted);
    }
    std::optional<RunRecord> pending;
    if (Status read = readrecordofleague(files.pendingRecord, given, pending); !read) {
        return failed(read);
    }
    if (pending && pending->stage == RunStage::writing) {
        return told(Recovered::back, "An update run of " + given.leagueFile + " was cut off.",
                    "An update run first puts back what it wrote (or, when the league has "
                    "changed since, leaves the files as they are and keeps its backups for "
                    "Undo Last Update).");
    }
    // (A run that was complete but for placing its backups left the files as it meant to: the
    // dry run's look at them holds.)
    if (pending && pending->stage == RunStage::restoring) {
        return told(Recovered::undoFinished,
                    "A restore of " + given.leagueFile + " from its history was cut off.",
                    "An update run first finishes it.");
    }
    if (!pending && (somethingat(files.pendingLeague) || somethingat(files.pendingPlayer) ||
                     pendingentrythere(historyfolder(files)))) {
        return told(Recovered::notWritten,
                    "An update run of a league named " +
                        io::shownbytes(leaguenameofbackups(files)) +
                        " was cut off before it wrote anything.",
                    "An update run first removes its unfinished backups.");
    }
    std::optional<RunRecord> placed;
    if (Status read = readrecord(files.record, placed); !read) return failed(read);
    if (placed && (placed->stage == RunStage::restoring || placed->stage == RunStage::restored)) {
        if (placed->playerFile.empty()) placed->playerFile = given.playerFile;
        if (Status ours = mayrecover(*placed, given, files.record); !ours) return failed(ours);
        if (placed->stage == RunStage::restoring) {
            return told(Recovered::undoFinished, "An undo of " + given.leagueFile + " was cut off.",
                        "An update run first finishes it: the league as it was before the last "
                        "update run.");
        }
    }
    return {};
}

AfterRecovery afterrecovery(const Recovery& recovery) {
    if (!recovery.status) return AfterRecovery::stop;
    return recovery.what == Recovered::changedSince ? AfterRecovery::keepBackups
                                                    : AfterRecovery::goOn;
}

void reportrecovery(Reporter& reporter, const Recovery& recovery) {
    if (recovery.what == Recovered::nothing) return;
    reporter.messagebox(kProgramTitle, recovery.message, BoxIcon::warning);
}

void takefinishedundo(LeagueModel& league, const Recovery& recovery) {
    if (recovery.what != Recovered::undoFinished || !recovery.leagueNow.known()) return;
    if (league.leagueFilePrint == recovery.leagueAfterRun &&
        league.playerFilePrint == recovery.playerAfterRun) {
        league.leagueFilePrint = recovery.leagueNow;
        league.playerFilePrint = recovery.playerNow;
    }
}

namespace {

BackupFiles backupsofleague(const std::string& leaguePath, const std::string& backupFolder) {
    const BackupPair pair = backuppair(backupFolder, leaguefilenames(leaguePath).leagueName);
    return backupfiles(pair.league, pair.player);
}

// Anything at the names counts, whatever it is: what is not the program's own is then refused
// by the recovery, not passed over.
bool hasrunfiles(const BackupFiles& files) {
    return somethingat(files.pendingRecord) || somethingat(files.record) ||
           somethingat(files.pendingLeague) || somethingat(files.pendingPlayer) ||
           pendingentrythere(historyfolder(files));
}

}  // namespace

std::string folderofcutoffrun(const std::string& leaguePath, const std::string& backupFolder) {
    if (backupFolder.empty()) return {};
    const BackupFiles files = backupsofleague(leaguePath, backupFolder);
    return hasrunfiles(files) ? io::folderofpath(files.league) : std::string();
}

Recovery recoverbeforeopen(const std::string& leaguePath, const std::string& backupFolder) {
    if (backupFolder.empty()) return {};
    const BackupFiles files = backupsofleague(leaguePath, backupFolder);
    if (!hasrunfiles(files)) return {};
    if (Status trusted = io::checktrustedfolder(io::folderofpath(files.league)); !trusted) {
        return failed(trusted);
    }
    io::FileLocks locks;
    const io::LockResult locked =
        locks.lockfolder(io::folderofpath(files.league), io::LockKind::exclusive);
    if (!locked) return failed(locked.status);
    return recoverinterruptedrun(files, givenleague(leaguePath), locks);
}

Recovery lookbeforeopen(const std::string& leaguePath, const std::string& backupFolder) {
    if (backupFolder.empty()) return {};
    const BackupFiles files = backupsofleague(leaguePath, backupFolder);
    if (!hasrunfiles(files)) return {};
    // Shared: no run or undo of the name is writing them while they are looked at.
    io::FileLocks locks;
    const io::LockResult locked =
        locks.lockfolder(io::folderofpath(files.league), io::LockKind::shared);
    if (!locked) return failed(locked.status);
    return lookatinterruptedrun(files, givenleague(leaguePath));
}

GivenLeague givenleague(const std::string& leaguePath) {
    const LeagueFileNames names = leaguefilenames(leaguePath);
    return {names.leagueFile, names.playerFile};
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
