#include "updates/backup.h"

#include <filesystem>

#include "io/files.h"

namespace dp {
namespace {

// path made absolute against the current folder and normalized, so that the same league named
// in two ways compares equal (a pure text operation: links are not followed).
std::string absolutepath(const std::string& path) {
    const std::string full = !path.empty() && path[0] == '/' ? path : io::currentfolder() + path;
    return std::filesystem::path(full).lexically_normal().string();
}

std::string folderof(const std::string& path) {
    const auto cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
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
    const std::string folder = folderof(state.leagueBackupPath);
    if (!io::isfolder(folder)) {
        if (Status made = io::makefolders(folder); !made) return {made, true, {}};
    }
    // The league file is small: keeping its earlier backup in memory lets a failed player
    // backup put the pair back as it was.
    const bool hadEarlier = io::isregularfile(state.leagueBackupPath);
    std::string earlier;
    if (hadEarlier) {
        if (Status read = io::readwholefile(state.leagueBackupPath, earlier); !read) {
            return {read, true, {}};
        }
    }
    // The record of the earlier backups' league goes first: while the backups are being
    // replaced, no record may name a league they do not hold.
    const std::string source = backupsourcepath(state);
    if (io::isregularfile(source)) {
        if (Status removed = io::removefile(source); !removed) return {removed, true, {}};
    }
    if (Status copied = io::copyfilesafely(state.league.leagueFilePath, state.leagueBackupPath);
        !copied) {
        return {copied, true, {}};
    }
    Status copied = io::copyfilesafely(state.league.playerFilePath, state.playerBackupPath);
    if (copied) {
        return {Status::ok(), true,
                io::writewholefile(source, absolutepath(state.league.leagueFilePath) + "\n")};
    }
    const Status putback = hadEarlier ? io::writewholefile(state.leagueBackupPath, earlier)
                                      : io::removefile(state.leagueBackupPath);
    if (putback) return {copied, true, {}};
    return {Status::error(copied.message() + "; then " + putback.message()), false, {}};
}

UndoResult undolastupdate(const ProgramState& state, Reporter& reporter) {
    auto fail = [&](const std::string& message, bool restored, UndoChange undo) {
        reporter.messagebox(kProgramTitle, message, BoxIcon::warning);
        return UndoResult{Status::error(message), restored, undo};
    };
    const char* kept = " Both backups are kept.";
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
