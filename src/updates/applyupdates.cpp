// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/applyupdates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/filelock.h"
#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "league/playerfile.h"
#include "updates/gamefiles.h"
#include "updates/refusal.h"
#include "updates/updatefile.h"
#include "updates/viewer.h"

namespace dp {
namespace {

std::function<void()>& pausebeforewrites() {
    static std::function<void()> pause;
    return pause;
}

std::function<void()>& pauseafterchecks() {
    static std::function<void()> pause;
    return pause;
}

std::function<void()>& pauseafterwrites() {
    static std::function<void()> pause;
    return pause;
}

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
    // filesNow: for a dry run, the game files' bytes as the caller has just read them, taken
    // instead of reading the files again (nullptr: the run reads them).
    UpdateRun(ProgramState& state, Reporter& reporter, ApplyMode mode,
              GameFileBytes* filesNow = nullptr, const KeptRunFiles* keptIn = nullptr)
        : keptIn_(keptIn),
          state_(state),
          league_(state.league),
          user_(reporter),
          reporter_(mode == ApplyMode::dryRun ? reporter : held_),
          dry_(mode == ApplyMode::dryRun),
          files_(backupfiles(state)),
          filesNow_(filesNow) {}

    ApplyResult run() {
        steps();
        held_.passon(user_);
        return std::move(result_);
    }

  private:
    // What to do after one update file.
    enum class Next { goOn, stop };

    void steps();
    Status openfiles();
    Next handle(const std::string& name);
    Next write(int t, const std::string& teamName, const std::string& bytes,
               const UpdateContents& update);
    void describe(int t, const UpdateContents& update);
    // The run's start: the league is open with its prints, the locks are taken, what a cut-off
    // run left is brought to a whole state; false when the run stopped (a box has said why).
    bool begin(io::FileLocks& locks);
    // Carries the planned writes to the game files under the run's record; false when the run
    // stopped (a box has said why).
    bool commit();
    // commit's steps. The record of what the run will write, from the plans.
    Status recordofplans(RunRecord& record) const;
    // The run's history entry as compressed, or why it could not be.
    struct EntryBytes {
        Status status;
        std::string bytes;
    };
    // The planned writes into both files, flushed, the history entry, and the record marked
    // done.
    Status writeplans(const RunRecord& record, std::future<EntryBytes>& entry);
    // After a failed write: all or nothing, what was written goes back at once.
    void rollback(const Status& written);
    // After the writes: another program replaced a file or changed its length meanwhile.
    void leavegamessave(const Status& there, const RunRecord& record);
    // The run is complete: the model remembers what it left, its backups go in place.
    bool finish(const RunRecord& record);
    // What the run's history entry keeps.
    RunForHistory forhistory(const RunRecord& record) const;
    // The bytes of the update file name: from the input folder, or as the history kept them.
    Status readupdatefile(const std::string& name, std::string& bytes) const;
    // The run stopped before anything of it reached the files: its lines and reports go, and
    // one box says why.
    void stopunchanged(const std::string& message);
    // Reports a fault; the run's Status keeps the first.
    void fault(const std::string& message) {
        const Status reported = reportfault(reporter_, message);
        if (result_.status) result_.status = reported;
    }
    // A message-list line about the file being handled, kept as one of its reasons.
    void addline(const std::string& line) {
        reporter_.addline(line);
        if (report_ != nullptr) report_->reasons.push_back(line);
    }
    void notupdated(const std::string& teamName, const std::string& reason) {
        addline(teamName + reason);
        addline(teamName + std::string(kNotUpdatedEnding));
    }
    void explain(int t, std::string_view bytes);

    // A run done again from the history: its update files (nullptr: the input folder's).
    const KeptRunFiles* const keptIn_;
    ProgramState& state_;
    const LeagueModel& league_;
    Reporter& user_;
    // The lines and boxes of a run that writes, held until its writes have reached the files, so
    // that no line claims an update that did not happen.
    RunRecorder held_;
    Reporter& reporter_;  // user_ in a dry run, else held_ until the writes are done
    const bool dry_;
    const BackupFiles files_;
    GameFileBytes* const filesNow_;
    ApplyResult result_;
    FileReport* report_ = nullptr;      // the file being handled
    std::vector<KeptUpdateFile> kept_;  // a run that writes: the update files it read
    io::InPlaceFile leagueFile_;
    io::InPlaceFile playerFile_;
    // The game files as read, and as the run's writes will leave them.
    std::optional<PlannedFile> leaguePlan_;
    std::optional<PlannedFile> playerPlan_;
    // A run that writes: the prints of the files as read.
    io::ContentsPrint leagueBefore_;
    io::ContentsPrint playerBefore_;
    // A planned write failed: the run stops with nothing written.
    bool stopped_ = false;
    std::string stopMessage_;
};

void UpdateRun::steps() {
    // One run at a time: the locks are held until the run has returned.
    io::FileLocks locks;
    if (!begin(locks)) return;
    // Both files can be written (and so restored), and they hold what the model was read from:
    // checked before anything is written, the backups included.
    if (Status opened = openfiles(); !opened) {
        fault(opened.message() + kStoppedUnchanged);
        return;
    }
    std::vector<std::string> names;
    if (keptIn_ != nullptr) {
        names = keptIn_->names;
    } else if (Status listed = findupdatefiles(state_.inputFolder, league_.leagueName, names);
               !listed) {
        if (dry_) {
            fault(listed.message() + kStoppedUnchanged);
            return;
        }
        // The backups are still made, as by a run that finds no file: the error is the run's.
        stopunchanged(listed.message() + kStoppedUnchanged);
        return;
    }
    for (const std::string& name : names) {
        if (handle(name) == Next::stop) break;
    }
    if (stopped_) {
        if (dry_) {
            fault(stopMessage_);
        } else {
            stopunchanged(stopMessage_);
        }
        return;
    }
    if (dry_) return;
    (void)commit();
}

bool UpdateRun::begin(io::FileLocks& locks) {
    if (!league_.isloaded()) {
        fault("No league is open.");
        return false;
    }
    if (!dry_ && (!league_.leagueFilePrint.known() || !league_.playerFilePrint.known())) {
        // A league read without its prints (by a command that only reads, or for a dry run)
        // could not show that the files still hold what it was read from.
        fault(league_.leagueFilePath + ": the league was opened only to be read" +
              kStoppedUnchanged);
        return false;
    }
    if (keptIn_ != nullptr) return true;  // nothing on disk is looked at
    const Status locked = dry_ ? lockgamefiles(locks, league_, io::LockKind::shared)
                               : lockforupdate(locks, state_, BackupFolder::makeWhenMissing);
    if (!locked) {
        fault(locked.message() + kStoppedUnchanged);
        return false;
    }
    if (dry_) return true;
    // What a cut-off run or undo left comes to a whole state before anything else.
    const Recovery recovery = recoverinterruptedrun(
        files_, GivenLeague{league_.leagueFilePath, league_.playerFilePath}, locks);
    switch (afterrecovery(recovery)) {
        case AfterRecovery::stop:
            fault(recovery.message + kStoppedUnchanged);
            return false;
        case AfterRecovery::keepBackups:
            // This run must not replace them before the user has had a chance to undo.
            fault(recovery.message + " " + kStoppedAfterChange);
            result_.undo = UndoChange::enable;
            return false;
        case AfterRecovery::goOn:
            break;
    }
    reportrecovery(reporter_, recovery);
    takefinishedundo(state_.league, recovery);
    return true;
}

Status UpdateRun::openfiles() {
    io::FileBytes leagueBytes;
    io::FileBytes playerBytes;
    if (filesNow_ != nullptr) {
        leagueBytes = std::move(filesNow_->league);
        playerBytes = std::move(filesNow_->player);
    } else if (dry_) {
        if (Status read = io::readwholefile(league_.leagueFilePath, leagueBytes); !read)
            return read;
        if (Status read = io::readwholefile(league_.playerFilePath, playerBytes); !read)
            return read;
    }
    if (!dry_) {
        // Checked through the descriptors that will write: the bytes checked and backed up are
        // those of the very files the run writes. Bytes handed in are those the model's prints
        // were taken from, so a print of each file through its descriptor shows that it holds
        // them; else each file is read through its descriptor.
        if (Status opened = leagueFile_.open(league_.leagueFilePath); !opened) return opened;
        if (Status opened = playerFile_.open(league_.playerFilePath); !opened) return opened;
        if (filesNow_ != nullptr) {
            if (Status read = leagueFile_.readprint(leagueBefore_); !read) return read;
            if (Status read = playerFile_.readprint(playerBefore_); !read) return read;
        } else {
            if (Status read = leagueFile_.readall(leagueBytes); !read) return read;
            if (Status read = playerFile_.readall(playerBytes); !read) return read;
            leagueBefore_ = io::contentsprint(leagueBytes);
            playerBefore_ = io::contentsprint(playerBytes);
        }
        // Taken once: checked now, and recorded as what the run backs up.
        if (Status same = filesasremembered(league_, leagueBefore_, playerBefore_); !same) {
            return same;
        }
    } else if (filesNow_ == nullptr) {
        // (Bytes handed in are those the model was read from: nothing to compare.)
        if (Status same = filesasremembered(league_, leagueBytes, playerBytes); !same) return same;
    }
    // A dry run writes nothing and puts nothing back: it needs the files only as its writes
    // would leave them.
    const PlanKeeps keeps = dry_ ? PlanKeeps::afterOnly : PlanKeeps::beforeAndAfter;
    leaguePlan_.emplace(league_.leagueFilePath, std::move(leagueBytes), keeps);
    playerPlan_.emplace(league_.playerFilePath, std::move(playerBytes), keeps);
    return Status::ok();
}

void UpdateRun::stopunchanged(const std::string& message) {
    held_.events.clear();
    result_.files.clear();
    result_.applied = 0;
    fault(message);
}

bool UpdateRun::commit() {
    // 1. The new backups, from the bytes checked, and the record of what the run will write.
    RunRecord record;
    Status made = recordofplans(record);
    // The run's history entry is part of its new backups: compressed beside the backups and the
    // writes (on a thread of its own where one can be had), written before the record says the
    // run is done, placed with the backups.
    std::future<EntryBytes> entry;
    if (made) {
        entry = std::async([run = forhistory(record)] {
            EntryBytes made;
            made.status = historyentrybytes(run, made.bytes);
            return made;
        });
    }
    if (made) made = makenewbackups(files_, leaguePlan_->before(), playerPlan_->before(), record);
    if (!made) {
        stopunchanged(made.message() + kStoppedUnchanged);
        return false;
    }
    if (pausebeforewrites()) pausebeforewrites()();
    // 2. Right before the first write: the files are still those read (the game has not saved
    // over them meanwhile, in place or by a new file).
    Status same = leagueFile_.checkunchanged();
    if (same) same = playerFile_.checkunchanged();
    if (!same) {
        discardnewbackups(files_);
        stopunchanged(same.message() + kStoppedUnchanged);
        return false;
    }
    if (pauseafterchecks()) pauseafterchecks()();
    // 3. The writes, flushed, and then the record says done: until it does, the run counts as
    // cut off and is put back.
    if (Status written = writeplans(record, entry); !written) {
        rollback(written);
        return false;
    }
    if (pauseafterwrites()) pauseafterwrites()();
    // 4. After the last flush: the writes went to the files that are the league's, and no other
    // program cut them short or made them longer meanwhile.
    Status there = leagueFile_.checkwhole();
    if (there) there = playerFile_.checkwhole();
    if (!there) {
        leavegamessave(there, record);
        return false;
    }
    // 5. The run is complete: its backups and record take the place of the earlier ones.
    return finish(record);
}

Status UpdateRun::recordofplans(RunRecord& record) const {
    const PlannedFile& league = *leaguePlan_;
    const PlannedFile& player = *playerPlan_;
    record.stage = RunStage::writing;
    Status made = io::resolvedpath(league.path(), record.leagueFile);
    if (made) made = io::resolvedpath(player.path(), record.playerFile);
    record.leagueBefore = leagueBefore_;
    record.playerBefore = playerBefore_;
    record.leagueAfter = io::contentsprint(league.after());
    record.playerAfter = io::contentsprint(player.after());
    for (const auto* plan : {&league, &player}) {
        for (const auto& [from, to] : plan->changedruns()) {
            record.writes.push_back({plan == &player, static_cast<std::int64_t>(from) + 1,
                                     std::string(plan->after().substr(from, to - from))});
        }
    }
    return made;
}

Status UpdateRun::writeplans(const RunRecord& record, std::future<EntryBytes>& entry) {
    Status written = writeplanned(leagueFile_, *leaguePlan_);
    if (written) written = writeplanned(playerFile_, *playerPlan_);
    if (written) written = leagueFile_.flush();
    if (written) written = playerFile_.flush();
    if (written) {
        const EntryBytes made = entry.get();
        written = made.status ? writependingentry(historyfolder(files_), made.bytes)
                              : Status::error(pendingentrypath(historyfolder(files_)) + ": " +
                                              made.status.message());
    }
    if (written) written = marknewbackupsdone(files_, record);
    return written;
}

void UpdateRun::rollback(const Status& written) {
    // If even putting back fails, the record lets the next command put it back.
    Status back = putback(leagueFile_, *leaguePlan_);
    if (back) back = putback(playerFile_, *playerPlan_);
    if (back) back = leagueFile_.flush();
    if (back) back = playerFile_.flush();
    if (back) {
        discardnewbackups(files_);
        stopunchanged(written.message() +
                      ". The update run was stopped; what it had written was put back, so no "
                      "game file was changed.");
        return;
    }
    stopunchanged(written.message() + kStoppedUndo + " (The next command does that by itself.)");
    result_.undo = UndoChange::enable;
}

void UpdateRun::leavegamessave(const Status& there, const RunRecord& record) {
    // The game put a new file in place of one (or both), or rewrote one in place, while the run
    // wrote: that file is the game's save and stays as it is; what the run wrote into a file
    // that is still the league's goes back (as far as the file now reaches), so that the league
    // is the game's save and nothing of the run.
    Status back = Status::ok();
    for (const auto& [file, plan] :
         {std::pair{&leagueFile_, &*leaguePlan_}, std::pair{&playerFile_, &*playerPlan_}}) {
        if (!back || !file->checkstillatpath()) continue;
        back = putback(*file, *plan);
        if (back) back = file->flush();
    }
    if (back) {
        discardnewbackups(files_);
        stopunchanged(there.message() +
                      ". Nothing of this update run reached the league: the game's save was left "
                      "as the game wrote it. Open the league again and run the update again.");
        return;
    }
    // The run's writes are still in a file of the league: its backups stay as the undo pair, and
    // undo (which asks, the files being no longer the run's own) puts the league back.
    (void)placecutoffbackups(files_, record);
    stopunchanged(there.message() + ". " + back.message() + kStoppedUndo);
    result_.undo = UndoChange::enable;
}

bool UpdateRun::finish(const RunRecord& record) {
    (void)leagueFile_.close();
    (void)playerFile_.close();
    // What this run left in the files, for the next command's check and for undo's.
    state_.league.leagueFilePrint = record.leagueAfter;
    state_.league.playerFilePrint = record.playerAfter;
    if (result_.applied > 0) state_.league.rostersWritten = true;
    result_.undo = UndoChange::enable;
    if (Status placed = placenewbackups(files_); !placed) {
        fault(placed.message() +
              ". The update run is complete; its backups are put in place by the next command, "
              "and undo puts back the league as it was before the run.");
        return false;
    }
    if (Status pruned = prunehistory(historyfolder(files_), state_.keptRuns); !pruned) {
        // The run is whole; only an old entry stays longer than asked.
        reporter_.messagebox(kProgramTitle,
                             pruned.message() +
                                 ". The update run is complete; the oldest "
                                 "runs of its history were not all removed.",
                             BoxIcon::warning);
    }
    return true;
}

Status UpdateRun::readupdatefile(const std::string& name, std::string& bytes) const {
    if (keptIn_ == nullptr) {
        return io::readwholefile(state_.inputFolder + name, bytes, kMaxUpdateFileRead);
    }
    for (const KeptUpdateFile& file : keptIn_->files) {
        if (file.name != name) continue;
        bytes = file.bytes;
        return Status::ok();
    }
    return Status::error(name + ": the run could not read it");
}

RunForHistory UpdateRun::forhistory(const RunRecord& record) const {
    RunForHistory run;
    HistoryEntry& entry = run.entry;
    entry.time = static_cast<std::int64_t>(std::time(nullptr));
    entry.leagueFile = record.leagueFile;
    entry.playerFile = record.playerFile;
    // The folder as the system names it, not as a relative path of the moment.
    if (io::resolvedpath(state_.inputFolder, entry.inputFolder)) {
        entry.inputFolder = io::withseparator(entry.inputFolder);
    } else {
        entry.inputFolder = state_.inputFolder;
    }
    entry.verifyRosters = state_.verifyRosters;
    entry.allowNameChanges = state_.allowNameChanges;
    entry.allowPositionChanges = state_.allowPositionChanges;
    entry.leagueBefore = record.leagueBefore;
    entry.playerBefore = record.playerBefore;
    entry.leagueAfter = record.leagueAfter;
    entry.playerAfter = record.playerAfter;
    for (const FileReport& file : result_.files) {
        entry.files.push_back({file.file, file.team, file.teamName.value_or(std::string()),
                               static_cast<int>(file.outcome), static_cast<int>(file.reason)});
    }
    run.leagueBefore = leaguePlan_->before();
    run.playerBefore = playerPlan_->before();
    run.updateFiles = kept_;
    return run;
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
    if (Status read = readupdatefile(name, bytes); !read) {
        fault(read.message() + ". The file was skipped.");
        report_->reason = FileReason::unreadable;
        notupdated(teamName, " depthpost file could not be read!");
        return Next::goOn;
    }
    if (!dry_) kept_.push_back({name, bytes});
    if (bytes.size() != static_cast<std::size_t>(kUpdateFileBytes)) {
        report_->outcome = FileOutcome::refused;
        report_->reason = FileReason::wrongLength;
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
        report_->reason = FileReason::noRoster;
        notupdated(teamName, " has no roster in the league file!");
        return Next::goOn;
    }
    if (std::int64_t{team.rosterPos} - 1 + kRosterBlockBytes >
        static_cast<std::int64_t>(leaguePlan_->after().size())) {
        report_->reason = FileReason::rosterOutside;
        notupdated(teamName, " roster lies outside the league file!");
        return Next::goOn;
    }
    describe(t, update);
    return write(t, teamName, bytes, update);
}

void UpdateRun::explain(int t, std::string_view bytes) {
    const Refusal refusal = explainrefusal(league_, t, bytes);
    report_->missing = refusal.missing;
    report_->unexpected = refusal.unexpected;
    report_->madeWithKey = refusal.madeWithKey;
    report_->belongsToTeam = refusal.belongsToTeam;
    report_->otherLeague = refusal.otherLeague;
    report_->reason = refusal.belongsToTeam != 0 ? FileReason::wrongTeam
                      : refusal.madeWithKey      ? FileReason::otherCopy
                      : refusal.otherLeague      ? FileReason::otherLeague
                                                 : FileReason::playersDiffer;
    // The player file as read, with this run's writes: the names as they stand now.
    for (const std::string& line :
         refusallines(refusal, league_, t, state_.codes, playerPlan_->after())) {
        addline(line);
    }
}

UpdateRun::Next UpdateRun::write(int t, const std::string& teamName, const std::string& bytes,
                                 const UpdateContents& update) {
    // The writes go to the plans; commit() carries them to the files once all are known.
    const std::string_view block = std::string_view(bytes).substr(0, kRosterBlockBytes);
    if (Status written = leaguePlan_->write(league_.team(t).rosterPos, block); !written) {
        stopped_ = true;
        stopMessage_ = written.message() + kStoppedUnchanged;
        return Next::stop;
    }
    ++result_.applied;
    report_->outcome = FileOutcome::applied;
    report_->reason = FileReason::updated;
    addline(teamName + std::string(kUpdatedEnding));
    if (dry_) {
        for (const SlotChange& change : report_->changes) reporter_.addline(changeline(change));
    }
    for (const PlayerChange& change : playerchanges(state_, t, update)) {
        const auto e = static_cast<std::size_t>(change.entry);
        Status written;
        if (change.position) {
            written =
                putplayerposition(*playerPlan_, state_.codes, *change.player, update.positions[e]);
        }
        if (written && change.names) {
            written = putplayernames(*playerPlan_, state_.codes, *change.player,
                                     update.firstNames[e], update.lastNames[e]);
        }
        if (!written) {
            stopped_ = true;
            stopMessage_ = written.message() + kStoppedUnchanged;
            return Next::stop;
        }
    }
    return Next::goOn;
}

void UpdateRun::describe(int t, const UpdateContents& update) {
    const TeamRecord& team = league_.team(t);
    const UpdateContents now =
        decodeupdatefile(leaguePlan_->after().substr(static_cast<std::size_t>(team.rosterPos - 1),
                                                     kRosterBlockBytes),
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
            out.push_back(
                {s, ChangeKind::jersey, update.ids[i], now.jerseys[i], update.jerseys[i], {}, {}});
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
    // Built in one string: a dry run lists thousands of these.
    std::string line;
    line.reserve(48 + change.fromText.size() + change.toText.size());
    const auto number = [&line](int value) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        line.append(digits, end);
    };
    line += "  slot ";
    number(change.slot);
    line += ": ";
    switch (change.kind) {
        case ChangeKind::player:
        case ChangeKind::jersey:
            line += change.kind == ChangeKind::player ? "player " : "jersey ";
            number(change.fromNumber);
            line += " -> ";
            number(change.toNumber);
            break;
        case ChangeKind::position:
        case ChangeKind::name:
            line += "player ";
            number(change.player);
            line += change.kind == ChangeKind::position ? " position " : " name ";
            line += change.fromText;
            line += " -> ";
            line += change.toText;
            break;
    }
    return line;
}

void setpausebeforewrites(std::function<void()> pause) {
    pausebeforewrites() = std::move(pause);
}

void setpauseafterchecks(std::function<void()> pause) {
    pauseafterchecks() = std::move(pause);
}

void setpauseafterwrites(std::function<void()> pause) {
    pauseafterwrites() = std::move(pause);
}

ApplyResult applyupdatefiles(ProgramState& state, Reporter& reporter, ApplyMode mode) {
    return UpdateRun(state, reporter, mode).run();
}

ApplyResult dryrunupdatefiles(ProgramState& state, Reporter& reporter, GameFileBytes filesNow) {
    return UpdateRun(state, reporter, ApplyMode::dryRun, &filesNow).run();
}

ApplyResult dryrunkeptfiles(ProgramState& state, Reporter& reporter, GameFileBytes filesNow,
                            const KeptRunFiles& kept) {
    return UpdateRun(state, reporter, ApplyMode::dryRun, &filesNow, &kept).run();
}

ApplyResult applyupdatefiles(ProgramState& state, Reporter& reporter, GameFileBytes filesNow) {
    return UpdateRun(state, reporter, ApplyMode::write, &filesNow).run();
}

}  // namespace dp
