// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/gamefiles.h"

#include <algorithm>
#include <iterator>

#include "io/text.h"
#include "league/leaguefile.h"

namespace dp {
namespace {

// The backup folder is locked only when it is one the user alone can write: what the program
// finds there (records, backups) says which files it writes, so nobody else may put anything
// there.
Status lockbackupfolder(io::FileLocks& locks, const std::string& leagueFile,
                        const std::string& folder) {
    if (Status trusted = io::checktrustedfolder(folder); !trusted) return trusted;
    const io::LockResult locked = locks.lockfolder(folder, io::LockKind::exclusive);
    if (locked.busy) {
        return Status::error(leagueFile +
                             ": another update of a league of this name is running (its backups "
                             "in " +
                             folder + " are in use); try again when it has finished");
    }
    return locked.status;
}

}  // namespace

Status filesasremembered(const LeagueModel& league, std::string_view leagueBytes,
                         std::string_view playerBytes) {
    if (!league.leagueFilePrint.known() || !league.playerFilePrint.known()) return Status::ok();
    return filesasremembered(league, io::contentsprint(leagueBytes),
                             io::contentsprint(playerBytes));
}

Status filesasremembered(const LeagueModel& league, const io::ContentsPrint& leagueNow,
                         const io::ContentsPrint& playerNow) {
    if (!league.leagueFilePrint.known() || !league.playerFilePrint.known()) return Status::ok();
    if (leagueNow == league.leagueFilePrint && playerNow == league.playerFilePrint) {
        return Status::ok();
    }
    return Status::error(league.leagueFilePath + ": " + kFilesChangedText);
}

std::vector<io::LockTarget> updatelocks(const std::string& leagueFile,
                                        const std::string& playerFile,
                                        const std::string& leagueBackupPath) {
    std::vector<io::LockTarget> targets;
    for (const std::string* game : {&leagueFile, &playerFile}) {
        // A game file that is not there cannot be written either; the command says so itself.
        if (io::pathexists(*game)) targets.push_back({*game, io::LockKind::exclusive, false});
    }
    // No backup folder: nothing of this name to lock (nor to undo); an update run makes it.
    const std::string folder =
        leagueBackupPath.empty() ? std::string() : io::folderofpath(leagueBackupPath);
    if (!folder.empty() && io::isfolder(folder)) {
        targets.push_back({folder, io::LockKind::exclusive, true});
    }
    return targets;
}

std::vector<io::LockTarget> updatelocks(const ProgramState& state) {
    return updatelocks(state.league.leagueFilePath, state.league.playerFilePath,
                       state.leagueBackupPath);
}

std::vector<io::LockTarget> readlocks(const LeagueModel& league) {
    return {{league.leagueFilePath, io::LockKind::shared, false},
            {league.playerFilePath, io::LockKind::shared, false}};
}

namespace {

// Takes targets in their order, each game file's and the backup folder's refusal in its words.
Status locktargets(io::FileLocks& locks, const std::string& leagueFile,
                   const std::vector<io::LockTarget>& targets) {
    for (const io::LockTarget& target : targets) {
        const Status locked = target.folder ? lockbackupfolder(locks, leagueFile, target.path)
                                            : lockgamefile(locks, target.path, target.kind);
        if (!locked) return locked;
    }
    return Status::ok();
}

}  // namespace

Status lockforupdate(io::FileLocks& locks, const ProgramState& state, BackupFolder folder) {
    if (state.leagueBackupPath.empty()) return Status::error(kNoBackupFolder);
    const LeagueModel& league = state.league;
    // The open league's files must be there: a missing one is refused by its lock.
    if (Status locked = lockgamefiles(locks, league, io::LockKind::exclusive); !locked) {
        return locked;
    }
    const std::string backups = io::folderofpath(state.leagueBackupPath);
    if (folder == BackupFolder::makeWhenMissing && !io::isfolder(backups)) {
        // Made for this user alone (the backups are copies of the league), and only where it
        // would be his: never in another user's folder, as root run with a user's HOME would.
        constexpr io::FileMode kPrivateFolder = 0700;
        Status made = io::checkfoldertomake(backups);
        if (made) made = io::makefolders(backups, kPrivateFolder);
        if (!made) return made;
    }
    return locktargets(locks, league.leagueFilePath, updatelocks(state));
}

Status lockforupdate(io::FileLocks& locks, const std::string& leagueFile,
                     const std::string& playerFile, const std::string& leagueBackupPath) {
    if (leagueBackupPath.empty()) return Status::error(kNoBackupFolder);
    return locktargets(locks, leagueFile, updatelocks(leagueFile, playerFile, leagueBackupPath));
}

Status rewritewhole(io::InPlaceFile& file, std::string_view bytes) {
    if (Status same = file.checkunchanged(); !same) return same;
    Status written = file.replaceall(bytes);
    if (written) written = file.flush();
    if (written) written = file.checkwhole();
    return written;
}

PlannedFile::PlannedFile(std::string path, io::FileBytes bytes, PlanKeeps keeps)
    : path_(std::move(path)), keeps_(keeps), after_(std::move(bytes)) {}

Status PlannedFile::write(std::int64_t position, std::string_view bytes) {
    const auto size = static_cast<std::int64_t>(after_.size());
    const auto length = static_cast<std::int64_t>(bytes.size());
    if (position < 1 || position - 1 > size - length) {
        return Status::error(path_ + ": cannot write " + std::to_string(length) +
                             " bytes at position " + std::to_string(position) +
                             ": outside the file (" + std::to_string(size) + " bytes)");
    }
    const auto from = static_cast<std::size_t>(position - 1);
    const std::size_t to = from + bytes.size();
    if (keeps_ == PlanKeeps::beforeAndAfter && from < to) {
        // The gaps of [from, to) that no earlier write reached still hold the bytes as read:
        // those are kept before they are overwritten.
        auto next = replaced_.upper_bound(from);
        std::size_t at = from;
        if (next != replaced_.begin()) {
            const auto previous = std::prev(next);
            at = std::max(at, previous->first + previous->second.size());
        }
        while (at < to) {
            const std::size_t gapEnd = next == replaced_.end() ? to : std::min(to, next->first);
            if (at < gapEnd) {
                replaced_.emplace(at, std::string(after_.view().substr(at, gapEnd - at)));
            }
            if (next == replaced_.end()) break;
            at = std::max(at, next->first + next->second.size());
            ++next;
        }
    }
    std::copy(bytes.begin(), bytes.end(), after_.data() + from);
    return Status::ok();
}

std::vector<std::string_view> PlannedFile::before() const {
    std::vector<std::string_view> pieces;
    if (keeps_ == PlanKeeps::afterOnly) return pieces;
    const std::string_view after = after_;
    std::size_t at = 0;
    for (const auto& [from, bytes] : replaced_) {
        if (at < from) pieces.push_back(after.substr(at, from - at));
        pieces.emplace_back(bytes);
        at = from + bytes.size();
    }
    if (at < after.size()) pieces.push_back(after.substr(at));
    return pieces;
}

std::string PlannedFile::beforeof(std::size_t from, std::size_t to) const {
    std::string bytes(after_.view().substr(from, to - from));
    auto kept = replaced_.upper_bound(from);
    if (kept != replaced_.begin()) --kept;
    for (; kept != replaced_.end() && kept->first < to; ++kept) {
        const std::size_t start = std::max(from, kept->first);
        const std::size_t end = std::min(to, kept->first + kept->second.size());
        if (start >= end) continue;
        bytes.replace(start - from, end - start, kept->second, start - kept->first, end - start);
    }
    return bytes;
}

std::vector<std::pair<std::size_t, std::size_t>> PlannedFile::changedruns() const {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    const std::string_view after = after_;
    // Only where a write reached can the bytes differ.
    for (const auto& [from, bytes] : replaced_) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t at = from + i;
            if (after[at] == bytes[i]) continue;
            // A run goes on through the bytes that differ; one that touches the last run joins it.
            if (!runs.empty() && runs.back().second == at) {
                ++runs.back().second;
            } else {
                runs.emplace_back(at, at + 1);
            }
        }
    }
    return runs;
}

namespace {

// Runs this close together go out in one write: the few bytes between them are the same before
// and after the run (and the file holds them, as checked before the first write), and a roster
// block or a player's name and position then take one system call instead of one per changed
// byte group.
constexpr std::size_t kJoinedGap = 32;

// Writes the changed runs of plan into file, as after holds them or (before) as they were
// read; only the parts of them that lie inside the file as it is now when end says so (nothing
// of a file is written past the end that another program cut it to).
Status writeruns(io::InPlaceFile& file, const PlannedFile& plan, bool before,
                 std::size_t end = std::string_view::npos) {
    const auto runs = plan.changedruns();
    std::string kept;
    for (std::size_t i = 0; i < runs.size();) {
        const std::size_t from = runs[i].first;
        std::size_t to = runs[i].second;
        for (++i; i < runs.size() && runs[i].first - to <= kJoinedGap; ++i) to = runs[i].second;
        to = std::min(to, end);
        if (from >= to) continue;
        if (before) kept = plan.beforeof(from, to);
        const std::string_view run =
            before ? std::string_view(kept) : plan.after().substr(from, to - from);
        if (Status written = file.write(static_cast<std::int64_t>(from) + 1, run); !written) {
            return written;
        }
    }
    return Status::ok();
}

}  // namespace

Status writeplanned(io::InPlaceFile& file, const PlannedFile& plan) {
    return writeruns(file, plan, false);
}

Status putback(io::InPlaceFile& file, const PlannedFile& plan) {
    // A file cut short meanwhile gets back what the run wrote into it, and is not padded out
    // again to the length it had.
    std::int64_t now = -1;
    if (Status looked = file.currentsize(now); !looked) return looked;
    return writeruns(file, plan, true, static_cast<std::size_t>(now));
}

}  // namespace dp
