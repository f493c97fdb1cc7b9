// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/applyupdates.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "io/filelock.h"
#include "io/files.h"
#include "league/leaguefile.h"
#include "league/playerfile.h"
#include "updates/refusal.h"
#include "updates/updatefile.h"
#include "updates/viewer.h"

namespace dp {
namespace {

const char* const kStoppedUnchanged = ". The update run was stopped; no game file was changed.";
const char* const kStoppedUndo =
    ". The update run was stopped; undo puts back the league as it was before the run.";

// A player-file write that one entry of an update file calls for.
struct PlayerChange {
    int entry;                 // the update file's entry (slot) number
    const RosterSlot* player;  // the first slot of the team in the model holding the entry's id
    bool position;
    bool names;
};

bool sameids(const UpdateContents& update, const LeagueModel& league, int t) {
    std::array<std::uint16_t, kSlots> ids{};
    std::copy(update.ids.begin() + 1, update.ids.end(), ids.begin());
    std::sort(ids.begin(), ids.end());
    return ids == sortedrosterids(league, t);
}

// The name and position writes for team t: for each entry with a non-zero id, the first slot
// of the team holding that id, if the model read its player; its position when allowed, it
// differs and it has a stored form; its names when allowed and either differs.
std::vector<PlayerChange> playerchanges(const ProgramState& state, int t,
                                        const UpdateContents& update) {
    std::vector<PlayerChange> changes;
    for (int i = 1; i <= kSlots; ++i) {
        const auto e = static_cast<std::size_t>(i);
        const std::uint16_t id = update.ids[e];
        if (id == 0) continue;
        const RosterSlot* player = nullptr;
        for (int j = 1; j <= kSlots && player == nullptr; ++j) {
            if (state.league.slot(t, j).playerId == id) player = &state.league.slot(t, j);
        }
        if (player == nullptr || player->namePos == 0) continue;
        const bool position = state.allowPositionChanges &&
                              update.positions[e] != player->positionCode &&
                              state.codes.encodeplayerbyte(update.positions[e]).has_value();
        const bool names = state.allowNameChanges && (update.firstNames[e] != player->firstName ||
                                                      update.lastNames[e] != player->lastName);
        if (position || names) changes.push_back({i, player, position, names});
    }
    return changes;
}

std::string shownposition(std::uint8_t code) {
    std::string label = positionlabel(code);
    label.erase(0, label.find_first_not_of(' '));
    return label;
}

class UpdateRun {
  public:
    UpdateRun(ProgramState& state, Reporter& reporter, ApplyMode mode)
        : state_(state),
          league_(state.league),
          reporter_(reporter),
          dry_(mode == ApplyMode::dryRun) {}

    ApplyResult run();

  private:
    // What to do after one update file.
    enum class Next { goOn, stop };

    Status openfiles();
    Status unchanged() const;
    Next handle(const std::string& name);
    Next write(int t, const std::string& teamName, const std::string& bytes,
               const UpdateContents& update);
    void keepblock(int t, std::string_view bytes);
    void describe(int t, const UpdateContents& update);
    void closefiles();
    // Closes the files after a run that may have written, and records what it left in them.
    void finish();
    void fault(const std::string& message) {
        reporter_.messagebox(kProgramTitle, message, BoxIcon::warning);
        if (result_.status) result_.status = Status::error(message);
    }
    // A message-list line about the file being handled, kept as one of its reasons.
    void addline(const std::string& line) {
        reporter_.addline(line);
        if (report_ != nullptr) report_->reasons.push_back(line);
    }
    void notupdated(const std::string& teamName, const std::string& reason) {
        addline(teamName + reason);
        addline(teamName + " was not updated!");
    }
    void explain(int t, std::string_view bytes);

    ProgramState& state_;
    const LeagueModel& league_;
    Reporter& reporter_;
    const bool dry_;
    ApplyResult result_;
    FileReport* report_ = nullptr;  // the file being handled
    io::InPlaceFile leagueFile_;
    io::InPlaceFile playerFile_;
    std::int64_t leagueSize_ = 0;
    // The game files as they are now; a run that writes makes every write in them as well, so
    // that it knows what it left in the files.
    std::string leagueBytes_;
    std::string playerBytes_;
    bool uncertain_ = false;  // a write or flush of a game file failed
};

ApplyResult UpdateRun::run() {
    if (!league_.isloaded()) {
        fault("No league is open.");
        return result_;
    }
    // One run at a time: the locks are held until the run has returned.
    io::FileLocks locks;
    Status locked = Status::ok();
    if (dry_) {
        locked = lockgamefiles(locks, league_, io::LockKind::shared);
    } else {
        locked = lockforupdate(locks, state_, true);
    }
    if (!locked) {
        fault(locked.message() + kStoppedUnchanged);
        return result_;
    }
    // Both files can be written (and so restored), and they hold what the model was read from:
    // checked before anything is written, the backups included.
    if (Status opened = openfiles(); !opened) {
        fault(opened.message() + kStoppedUnchanged);
        closefiles();
        return result_;
    }
    if (Status same = unchanged(); !same) {
        fault(same.message() + kStoppedUnchanged);
        closefiles();
        return result_;
    }
    if (!dry_) {
        const BackupResult backup = backupleague(state_);
        if (!backup.status) {
            std::string text = backup.status.message() + kStoppedUnchanged;
            if (!backup.earlierKept) text += " The earlier update can no longer be undone.";
            fault(text);
            result_.undo = backup.earlierKept ? UndoChange::keep : UndoChange::disable;
            closefiles();
            return result_;
        }
        result_.undo = UndoChange::enable;
    }
    std::vector<std::string> names;
    if (Status listed = findupdatefiles(state_.inputFolder, league_.leagueName, names); !listed) {
        fault(listed.message() + kStoppedUnchanged);
        finish();
        return result_;
    }
    for (const std::string& name : names) {
        if (handle(name) == Next::stop) break;
    }
    finish();
    return result_;
}

Status UpdateRun::openfiles() {
    if (!dry_) {
        if (Status opened = leagueFile_.open(league_.leagueFilePath); !opened) return opened;
        if (Status opened = playerFile_.open(league_.playerFilePath); !opened) return opened;
    }
    if (Status read = io::readwholefile(league_.leagueFilePath, leagueBytes_); !read) return read;
    if (Status read = io::readwholefile(league_.playerFilePath, playerBytes_); !read) return read;
    leagueSize_ = static_cast<std::int64_t>(leagueBytes_.size());
    leagueFile_.mirror(&leagueBytes_);
    playerFile_.mirror(&playerBytes_);
    return Status::ok();
}

Status UpdateRun::unchanged() const {
    return filesasremembered(league_, leagueBytes_, playerBytes_);
}

void UpdateRun::finish() {
    closefiles();
    if (dry_) return;
    // What this run left in the files, for the next command's check and for undo's.
    state_.league.leagueFilePrint = io::contentsprint(leagueBytes_);
    state_.league.playerFilePrint = io::contentsprint(playerBytes_);
    if (result_.applied > 0 || uncertain_) state_.league.rostersWritten = true;
    // After a failed write or flush the files may hold something else: undo then restores
    // without asking.
    if (uncertain_) return;
    if (Status recorded = recordfilesafterrun(state_); !recorded) {
        fault(recorded.message() +
              ". The update run is complete; undo puts back the league as it was before it.");
    }
}

void UpdateRun::closefiles() {
    // close() flushes: a file whose changes may not have reached the disk is a fault.
    for (io::InPlaceFile* file : {&playerFile_, &leagueFile_}) {
        if (Status closed = file->close(); !closed) {
            uncertain_ = true;
            fault(closed.message() + ". Undo puts back the league as it was before the run.");
        }
    }
}

UpdateRun::Next UpdateRun::handle(const std::string& name) {
    const int t = updatefileteam(name);
    result_.files.push_back({});
    report_ = &result_.files.back();
    report_->file = name;
    report_->team = t;
    if (!isdeclaredteam(league_, t)) return Next::goOn;
    const TeamRecord& team = league_.team(t);
    const std::string teamName = trimmedteamname(team);
    report_->teamName = teamName;

    std::string bytes;
    if (Status read = io::readwholefile(state_.inputFolder + name, bytes, kMaxUpdateFileRead);
        !read) {
        fault(read.message() + ". The file was skipped.");
        notupdated(teamName, " depthpost file could not be read!");
        return Next::goOn;
    }
    if (bytes.size() != static_cast<std::size_t>(kUpdateFileBytes)) {
        report_->outcome = FileOutcome::refused;
        notupdated(teamName, " depthpost file does not appear to be valid!");
        reporter_.messagebox("Sorry", name + " does not appear to be a valid DepthPost file.",
                             BoxIcon::none);
        return Next::goOn;
    }
    const UpdateContents update = decodeupdatefile(bytes, t, team.keyByte);
    if (state_.verifyRosters && !sameids(update, league_, t)) {
        report_->outcome = FileOutcome::refused;
        notupdated(teamName, " players on depthpost roster differ from league file!");
        explain(t, bytes);
        return Next::goOn;
    }
    if (team.rosterPos == 0) {
        notupdated(teamName, " has no roster in the league file!");
        return Next::goOn;
    }
    if (std::int64_t{team.rosterPos} - 1 + kRosterBlockBytes > leagueSize_) {
        notupdated(teamName, " roster lies outside the league file!");
        return Next::goOn;
    }
    describe(t, update);
    if (dry_) {
        report_->outcome = FileOutcome::applied;
        addline(teamName + " succesfully updated!");
        for (const SlotChange& change : report_->changes) reporter_.addline(changeline(change));
        ++result_.applied;
        keepblock(t, bytes);
        return Next::goOn;
    }
    return write(t, teamName, bytes, update);
}

void UpdateRun::keepblock(int t, std::string_view bytes) {
    // A later file for the same team compares with what this one would have written, as a real
    // run's writes do in leagueBytes_.
    leagueBytes_.replace(static_cast<std::size_t>(league_.team(t).rosterPos - 1), kRosterBlockBytes,
                         bytes.substr(0, kRosterBlockBytes));
}

void UpdateRun::explain(int t, std::string_view bytes) {
    const Refusal refusal = explainrefusal(league_, t, bytes);
    report_->missing = refusal.missing;
    report_->unexpected = refusal.unexpected;
    report_->madeWithKey = refusal.madeWithKey;
    report_->belongsToTeam = refusal.belongsToTeam;
    // The player file as read, with this run's writes: the names as they stand now.
    for (const std::string& line : refusallines(refusal, league_, t, state_.codes, playerBytes_)) {
        addline(line);
    }
}

UpdateRun::Next UpdateRun::write(int t, const std::string& teamName, const std::string& bytes,
                                 const UpdateContents& update) {
    const std::string_view block = std::string_view(bytes).substr(0, kRosterBlockBytes);
    if (Status written = leagueFile_.write(league_.team(t).rosterPos, block); !written) {
        report_->changes.clear();
        addline(teamName + " was not updated!");
        uncertain_ = true;
        fault(written.message() + kStoppedUndo);
        return Next::stop;
    }
    ++result_.applied;
    report_->outcome = FileOutcome::applied;
    addline(teamName + " succesfully updated!");
    for (const PlayerChange& change : playerchanges(state_, t, update)) {
        const auto e = static_cast<std::size_t>(change.entry);
        Status written;
        if (change.position) {
            written =
                putplayerposition(playerFile_, state_.codes, *change.player, update.positions[e]);
        }
        if (written && change.names) {
            written = putplayernames(playerFile_, state_.codes, *change.player,
                                     update.firstNames[e], update.lastNames[e]);
        }
        if (!written) {
            uncertain_ = true;
            fault(written.message() + kStoppedUndo);
            return Next::stop;
        }
    }
    return Next::goOn;
}

void UpdateRun::describe(int t, const UpdateContents& update) {
    const TeamRecord& team = league_.team(t);
    const UpdateContents now = decodeupdatefile(
        std::string_view(leagueBytes_)
            .substr(static_cast<std::size_t>(team.rosterPos - 1), kRosterBlockBytes),
        t, team.keyByte);
    const std::vector<PlayerChange> changes = playerchanges(state_, t, update);
    auto change = changes.begin();
    std::vector<SlotChange>& out = report_->changes;
    for (int s = 1; s <= kSlots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (now.ids[i] != update.ids[i]) {
            out.push_back({s, ChangeKind::player, 0, now.ids[i], update.ids[i], {}, {}});
        }
        if (now.jerseys[i] != update.jerseys[i]) {
            out.push_back({s, ChangeKind::jersey, 0, now.jerseys[i], update.jerseys[i], {}, {}});
        }
        if (change == changes.end() || change->entry != s) continue;
        if (change->position) {
            out.push_back({s, ChangeKind::position, update.ids[i], 0, 0,
                           shownposition(change->player->positionCode),
                           shownposition(update.positions[i])});
        }
        if (change->names) {
            out.push_back({s, ChangeKind::name, update.ids[i], 0, 0,
                           shownname(change->player->firstName, change->player->lastName),
                           shownname(update.firstNames[i], update.lastNames[i])});
        }
        ++change;
    }
}

}  // namespace

std::string changeline(const SlotChange& change) {
    const std::string slot = "  slot " + std::to_string(change.slot) + ": ";
    const std::string player = slot + "player " + std::to_string(change.player) + " ";
    switch (change.kind) {
        case ChangeKind::player:
            return slot + "player " + std::to_string(change.fromNumber) + " -> " +
                   std::to_string(change.toNumber);
        case ChangeKind::jersey:
            return slot + "jersey " + std::to_string(change.fromNumber) + " -> " +
                   std::to_string(change.toNumber);
        case ChangeKind::position:
            return player + "position " + change.fromText + " -> " + change.toText;
        case ChangeKind::name:
            return player + "name " + change.fromText + " -> " + change.toText;
    }
    return slot;
}

ApplyResult applyupdatefiles(ProgramState& state, Reporter& reporter, ApplyMode mode) {
    return UpdateRun(state, reporter, mode).run();
}

}  // namespace dp
