// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/backup.h"

#include <array>
#include <cstdlib>
#include <filesystem>

#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"

namespace dp {
namespace {

// path made absolute against the current folder and normalized, so that the same league named
// in two ways compares equal (a pure text operation: links are not followed).
std::string absolutepath(const std::string& path) {
    const std::string full = !path.empty() && path[0] == '/' ? path : io::currentfolder() + path;
    return std::filesystem::path(full).lexically_normal().string();
}

// One of the backup files: its name, and beside it the name it has while a new pair is being
// made (".new").
struct BackupFile {
    std::string placed;
    std::string pending;
};

// The two backups and their source record. They are made and placed in the order league,
// player, source: the source record, written last, marks a new pair complete.
struct BackupFiles {
    BackupFile league;
    BackupFile player;
    BackupFile source;

    std::array<const BackupFile*, 3> inorder() const { return {&league, &player, &source}; }
};

BackupFiles backupfiles(const ProgramState& state) {
    const auto file = [](const std::string& path) { return BackupFile{path, path + ".new"}; };
    return {file(state.leagueBackupPath), file(state.playerBackupPath),
            file(backupsourcepath(state))};
}

// Renames the pending files that are still there over the placed ones, the source record last.
Status placependingbackups(const BackupFiles& files) {
    for (const BackupFile* file : files.inorder()) {
        if (!io::isregularfile(file->pending)) continue;
        if (Status renamed = io::renamefile(file->pending, file->placed); !renamed) {
            return renamed;
        }
    }
    return Status::ok();
}

// Finishes what a backupleague that was killed (or whose renames failed) left behind. With the
// new source record written, the new pair was complete: it is put in place (the game files were
// not yet written: writing starts only once backupleague has returned). Without it, the pending
// files are removed and the earlier pair stays as it was. Then removes the temporaries that a
// killed copy left beside the backups.
struct Settled {
    Status status;
    bool replaced = false;  // the earlier pair was replaced by a pending one
};

Settled settlebackups(const BackupFiles& files) {
    Settled settled;
    if (!io::isfolder(io::folderofpath(files.league.placed))) return settled;  // no backups at all
    if (io::isregularfile(files.source.pending)) {
        settled.replaced = true;
        if (Status placed = placependingbackups(files); !placed) return {placed, true};
    } else {
        for (const BackupFile* file : {&files.league, &files.player}) {
            if (!io::isregularfile(file->pending)) continue;
            if (Status removed = io::removefile(file->pending); !removed) return {removed, false};
        }
    }
    for (const std::string BackupFile::*name : {&BackupFile::placed, &BackupFile::pending}) {
        for (const BackupFile* file : files.inorder()) {
            if (Status removed = io::removestaletemporaries(file->*name); !removed) {
                return {removed, settled.replaced};
            }
        }
    }
    return settled;
}

// What the backups' record holds.
struct BackupRecord {
    std::string source;  // the absolute path of the league file the backups were made from
    io::ContentsPrint leagueAfter;  // what the game files held when the run ended (if known)
    io::ContentsPrint playerAfter;
    bool restoring = false;  // an undo has begun writing the backups back
};

std::string printtext(const io::ContentsPrint& print) {
    return std::to_string(print.size) + ":" + std::to_string(print.hash);
}

bool parseprint(const std::string& text, io::ContentsPrint& print) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    char* end = nullptr;
    const long long size = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + colon || size < 0) return false;
    const unsigned long long hash = std::strtoull(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0') return false;
    print = io::ContentsPrint{size, hash};
    return true;
}

std::string recordtext(const BackupRecord& record) {
    std::string text = record.source + "\n";
    if (record.leagueAfter.known() && record.playerAfter.known()) {
        text +=
            "after " + printtext(record.leagueAfter) + " " + printtext(record.playerAfter) + "\n";
    }
    if (record.restoring) text += "restoring\n";
    return text;
}

// Reads a record; lines it does not know are passed over (the first line alone is what
// earlier versions wrote).
BackupRecord parserecord(const std::string& text) {
    BackupRecord record;
    std::size_t from = 0;
    bool first = true;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        const std::string line = text.substr(from, to - from);
        from = to + 1;
        if (first) {
            record.source = line;
            first = false;
        } else if (line == "restoring") {
            record.restoring = true;
        } else if (line.rfind("after ", 0) == 0) {
            const auto blank = line.find(' ', 6);
            io::ContentsPrint leagueAfter;
            io::ContentsPrint playerAfter;
            if (blank != std::string::npos && parseprint(line.substr(6, blank - 6), leagueAfter) &&
                parseprint(line.substr(blank + 1), playerAfter)) {
                record.leagueAfter = leagueAfter;
                record.playerAfter = playerAfter;
            }
        }
    }
    return record;
}

const char* const kNoBackupFolder =
    "There is no folder for the backups: HOME is not set and the password database gives this "
    "user no home folder";

// Deletes both backups, then their record, last and only once both are gone: while it says that
// a restore began and a backup is left, the next undo knows that only clearing up remains.
// Returns what could not be deleted, or nothing.
std::string removebackups(const BackupFiles& files) {
    std::string problems;
    const auto remove = [&](const std::string& name) {
        if (!io::isregularfile(name)) return true;
        Status removed = io::removefile(name);
        if (!removed) problems += (problems.empty() ? "" : "; ") + removed.message();
        return static_cast<bool>(removed);
    };
    const bool leagueGone = remove(files.league.placed);
    const bool playerGone = remove(files.player.placed);
    if (leagueGone && playerGone) remove(files.source.placed);
    return problems;
}

std::string newerfilestext(const ProgramState& state) {
    const LeagueModel& league = state.league;
    return "The league has changed since the update: " + league.leagueFilePath + " and " +
           league.playerFilePath +
           " no longer hold what the update left in them (the game may have played on since "
           "then). Undo would put back the league as it was before the update, and everything "
           "that changed in it since the update would be lost from these files; they would be "
           "kept as " +
           replacedleaguepath(state) + " and " + replacedplayerpath(state) + ".";
}

}  // namespace

void setbackuppaths(ProgramState& state, const std::string& folder) {
    if (folder.empty()) {
        // No data folder at all (see io::userdatafolder): the commands that need backups say so.
        state.leagueBackupPath.clear();
        state.playerBackupPath.clear();
        return;
    }
    const std::string base = io::withslash(folder) + state.league.leagueName;
    state.leagueBackupPath = base + ".tbf1";
    state.playerBackupPath = base + ".tbf2";
}

std::string backupsourcepath(const ProgramState& state) {
    return state.leagueBackupPath + ".source";
}

std::string replacedleaguepath(const ProgramState& state) {
    return state.leagueBackupPath + ".replaced";
}

std::string replacedplayerpath(const ProgramState& state) {
    return state.playerBackupPath + ".replaced";
}

Status lockforupdate(io::FileLocks& locks, const ProgramState& state, bool makefolder) {
    if (state.leagueBackupPath.empty()) return Status::error(kNoBackupFolder);
    const LeagueModel& league = state.league;
    if (Status locked = lockgamefiles(locks, league, io::LockKind::exclusive); !locked) {
        return locked;
    }
    const std::string folder = io::folderofpath(state.leagueBackupPath);
    if (makefolder && !io::isfolder(folder)) {
        if (Status made = io::makefolders(folder); !made) return made;
    }
    const io::LockResult locked = locks.lockfolder(folder, io::LockKind::exclusive);
    if (locked.busy) {
        return Status::error(league.leagueFilePath +
                             ": another update of a league of this name is running (its backups "
                             "in " +
                             folder + " are in use); try again when it has finished");
    }
    return locked.status;
}

Status filesasremembered(const LeagueModel& league, std::string_view leagueBytes,
                         std::string_view playerBytes) {
    if (!league.leagueFilePrint.known() || !league.playerFilePrint.known()) return Status::ok();
    if (io::contentsprint(leagueBytes) == league.leagueFilePrint &&
        io::contentsprint(playerBytes) == league.playerFilePrint) {
        return Status::ok();
    }
    return Status::error(league.leagueFilePath + ": " + kFilesChangedText);
}

Status recordfilesafterrun(const ProgramState& state) {
    BackupRecord record;
    record.source = absolutepath(state.league.leagueFilePath);
    record.leagueAfter = state.league.leagueFilePrint;
    record.playerAfter = state.league.playerFilePrint;
    return io::writewholefile(backupsourcepath(state), recordtext(record));
}

BackupResult backupleague(const ProgramState& state) {
    if (state.leagueBackupPath.empty()) return {Status::error(kNoBackupFolder), true};
    const std::string folder = io::folderofpath(state.leagueBackupPath);
    if (!io::isfolder(folder)) {
        if (Status made = io::makefolders(folder); !made) return {made, true};
    }
    const BackupFiles files = backupfiles(state);
    if (Settled settled = settlebackups(files); !settled.status) {
        return {settled.status, !settled.replaced};
    }

    // The new pair goes beside the earlier one; the earlier one stays whole until the new
    // source record says that the new pair is complete.
    Status made = io::copyfilesafely(state.league.leagueFilePath, files.league.pending);
    if (made) made = io::copyfilesafely(state.league.playerFilePath, files.player.pending);
    if (made) {
        BackupRecord record;
        record.source = absolutepath(state.league.leagueFilePath);
        made = io::writewholefile(files.source.pending, recordtext(record));
    }
    if (!made) {
        // Best effort: settlebackups removes what is left the next time.
        for (const BackupFile* file : files.inorder()) {
            if (io::isregularfile(file->pending)) (void)io::removefile(file->pending);
        }
        return {made, true};
    }
    if (Status placed = placependingbackups(files); !placed) {
        return {Status::error(placed.message() +
                              "; the new backups are complete and are put in place the next "
                              "time the backups are made or undone"),
                false};
    }
    return {Status::ok(), true};
}

UndoResult undolastupdate(ProgramState& state, Reporter& reporter, OverNewer overNewer) {
    auto fail = [&](const std::string& message, bool restored, UndoChange undo) {
        reporter.messagebox(kProgramTitle, message, BoxIcon::warning);
        return UndoResult{Status::error(message), restored, undo, false};
    };
    const char* kept = " Both backups are kept.";
    const char* nothing = ". Nothing was restored.";
    const LeagueModel& league = state.league;
    if (state.leagueBackupPath.empty()) {
        return fail(kNoBackupFolder + std::string(nothing), false, UndoChange::keep);
    }
    const BackupFiles files = backupfiles(state);
    const auto nobackups = [&] {
        for (const BackupFile* file : files.inorder()) {
            if (io::isregularfile(file->placed) || io::isregularfile(file->pending)) return false;
        }
        return true;
    };
    if (nobackups()) {
        return fail("There is nothing to undo: " + io::folderofpath(state.leagueBackupPath) +
                        " holds no backups of " + league.leagueFilePath + ".",
                    false, UndoChange::disable);
    }
    io::FileLocks locks;
    if (Status locked = lockforupdate(locks, state, false); !locked) {
        return fail(locked.message() + nothing + kept, false, UndoChange::keep);
    }
    if (Settled settled = settlebackups(files); !settled.status) {
        return fail(settled.status.message() + nothing + kept, false, UndoChange::keep);
    }

    // The record: which league the backups belong to, what the run left, a restore begun.
    const std::string source = backupsourcepath(state);
    BackupRecord record;
    const bool recorded = io::isregularfile(source);
    if (recorded) {
        std::string text;
        if (Status read = io::readwholefile(source, text, 1 << 16); !read) {
            return fail(read.message() + nothing + kept, false, UndoChange::keep);
        }
        record = parserecord(text);
        if (record.source != absolutepath(league.leagueFilePath)) {
            return fail(state.leagueBackupPath + ": cannot restore: the backups were made from " +
                            record.source + ", not from " + absolutepath(league.leagueFilePath) +
                            nothing + kept,
                        false, UndoChange::keep);
        }
    }
    const bool leagueThere = io::isregularfile(state.leagueBackupPath);
    const bool playerThere = io::isregularfile(state.playerBackupPath);
    if (record.restoring && (!leagueThere || !playerThere)) {
        // A restore that was cut off while it removed the backups: both files were restored
        // and flushed before the first backup went. Only the clearing up is left.
        std::string problems = removebackups(files);
        if (!problems.empty()) {
            return fail(problems + ". Both files were restored.", true, UndoChange::disable);
        }
        return UndoResult{Status::ok(), true, UndoChange::disable, false};
    }
    for (const std::string* backup : {&state.leagueBackupPath, &state.playerBackupPath}) {
        if (!io::isregularfile(*backup)) {
            const std::string why = ": cannot restore: the backup file is missing";
            return fail(*backup + why + nothing + kept, false, UndoChange::keep);
        }
    }

    // An undo that was cut off is finished without asking: the files are neither the run's
    // nor the game's any more.
    if (!record.restoring && record.leagueAfter.known()) {
        io::ContentsPrint leagueNow;
        io::ContentsPrint playerNow;
        Status read = io::contentsprintoffile(league.leagueFilePath, leagueNow);
        if (read) read = io::contentsprintoffile(league.playerFilePath, playerNow);
        if (!read) return fail(read.message() + nothing + kept, false, UndoChange::keep);
        if (leagueNow != record.leagueAfter || playerNow != record.playerAfter) {
            if (overNewer == OverNewer::refuse) {
                return UndoResult{Status::error(newerfilestext(state)), false, UndoChange::keep,
                                  true};
            }
            // Even the user's choice to go back loses nothing: the newer files stay beside
            // the backups.
            Status keptcopy = io::copyfilesafely(league.leagueFilePath, replacedleaguepath(state));
            if (keptcopy) {
                keptcopy = io::copyfilesafely(league.playerFilePath, replacedplayerpath(state));
            }
            if (!keptcopy)
                return fail(keptcopy.message() + nothing + kept, false, UndoChange::keep);
        }
    }

    // Everything the restore needs, checked before the first byte is written: both backups
    // read, both game files writable.
    std::string leagueBytes;
    std::string playerBytes;
    Status ready = io::readwholefile(state.leagueBackupPath, leagueBytes);
    if (ready) ready = io::readwholefile(state.playerBackupPath, playerBytes);
    for (const std::string* game : {&league.leagueFilePath, &league.playerFilePath}) {
        if (!ready) break;
        io::InPlaceFile file;
        ready = file.open(*game);
        if (ready) ready = file.close();
    }
    if (!ready) return fail(ready.message() + nothing + kept, false, UndoChange::keep);

    // From here on a cut-off undo is finished by the next one: the record says so first.
    record.source = absolutepath(league.leagueFilePath);
    record.restoring = true;
    if (Status marked = io::writewholefile(source, recordtext(record)); !marked) {
        return fail(marked.message() + nothing + kept, false, UndoChange::keep);
    }
    const char* begun = " The restore has begun: undo again to finish it.";
    if (Status restored = io::overwritefile(league.leagueFilePath, leagueBytes); !restored) {
        return fail(restored.message() + "." + begun + kept, false, UndoChange::keep);
    }
    if (Status restored = io::overwritefile(league.playerFilePath, playerBytes); !restored) {
        return fail(restored.message() +
                        ". The league file was restored, the player file was not." + begun + kept,
                    false, UndoChange::keep);
    }
    state.league.leagueFilePrint = io::contentsprint(leagueBytes);
    state.league.playerFilePrint = io::contentsprint(playerBytes);

    std::string problems = removebackups(files);
    // Temporary files of game files that an earlier, copying undo left when it was killed.
    for (const std::string* game : {&league.leagueFilePath, &league.playerFilePath}) {
        if (Status removed = io::removestaletemporaries(*game); !removed) {
            problems += (problems.empty() ? "" : "; ") + removed.message();
        }
    }
    if (!problems.empty()) {
        return fail(problems + ". Both files were restored.", true, UndoChange::disable);
    }
    return UndoResult{Status::ok(), true, UndoChange::disable, false};
}

}  // namespace dp
