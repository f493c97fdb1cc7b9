#include "updates/backup.h"

#include <array>
#include <filesystem>

#include "io/files.h"
#include "io/text.h"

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

}  // namespace

void setbackuppaths(ProgramState& state, const std::string& folder) {
    const std::string base = io::withslash(folder) + state.league.leagueName;
    state.leagueBackupPath = base + ".tbf1";
    state.playerBackupPath = base + ".tbf2";
}

void setbackuppaths(ProgramState& state) {
    setbackuppaths(state, io::datafolder());
}

std::string backupsourcepath(const ProgramState& state) {
    return state.leagueBackupPath + ".source";
}

BackupResult backupleague(const ProgramState& state) {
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
        made = io::writewholefile(files.source.pending,
                                  absolutepath(state.league.leagueFilePath) + "\n");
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

UndoResult undolastupdate(const ProgramState& state, Reporter& reporter) {
    auto fail = [&](const std::string& message, bool restored, UndoChange undo) {
        reporter.messagebox(kProgramTitle, message, BoxIcon::warning);
        return UndoResult{Status::error(message), restored, undo};
    };
    const char* kept = " Both backups are kept.";
    if (Settled settled = settlebackups(backupfiles(state)); !settled.status) {
        return fail(settled.status.message() + ". Nothing was restored." + kept, false,
                    UndoChange::keep);
    }
    for (const std::string* backup : {&state.leagueBackupPath, &state.playerBackupPath}) {
        if (!io::isregularfile(*backup)) {
            const std::string why = ": cannot restore: the backup file is missing.";
            return fail(*backup + why + " Nothing was restored." + kept, false, UndoChange::keep);
        }
    }
    // Backups are named after the league alone: refuse those of another league of that name.
    const std::string source = backupsourcepath(state);
    if (io::isregularfile(source)) {
        std::string recorded;
        if (Status read = io::readwholefile(source, recorded, 1 << 16); !read) {
            return fail(read.message() + ". Nothing was restored." + kept, false, UndoChange::keep);
        }
        if (!recorded.empty() && recorded.back() == '\n') recorded.pop_back();
        if (recorded != absolutepath(state.league.leagueFilePath)) {
            return fail(state.leagueBackupPath + ": cannot restore: the backups were made from " +
                            recorded + ", not from " + absolutepath(state.league.leagueFilePath) +
                            ". Nothing was restored." + kept,
                        false, UndoChange::keep);
        }
    }
    if (Status restored = io::copyfilesafely(state.leagueBackupPath, state.league.leagueFilePath);
        !restored) {
        return fail(restored.message() + ". Nothing was restored." + kept, false, UndoChange::keep);
    }
    if (Status restored = io::copyfilesafely(state.playerBackupPath, state.league.playerFilePath);
        !restored) {
        const std::string what = ". The league file was restored, the player file was not.";
        return fail(restored.message() + what + kept, false, UndoChange::keep);
    }
    std::string problems;
    for (const std::string* backup : {&state.leagueBackupPath, &state.playerBackupPath}) {
        if (Status removed = io::removefile(*backup); !removed) {
            problems += (problems.empty() ? "" : "; ") + removed.message();
        }
    }
    if (io::isregularfile(source)) {
        if (Status removed = io::removefile(source); !removed) {
            problems += (problems.empty() ? "" : "; ") + removed.message();
        }
    }
    if (!problems.empty()) {
        return fail(problems + ". Both files were restored.", true, UndoChange::disable);
    }
    return UndoResult{Status::ok(), true, UndoChange::disable};
}

}  // namespace dp
