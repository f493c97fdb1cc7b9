// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/maincommands.h"

#include <utility>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "program/openleague.h"
#include "program/runlines.h"
#include "program/version.h"
#include "updates/applyupdates.h"
#include "updates/gamefiles.h"
#include "updates/makeupdatefile.h"
#include "updates/runrecord.h"
#include "updates/updatefile.h"

namespace dp {
MainCommands::MainCommands(ProgramState& state, Settings& settings, Reporter& reporter,
                           MainView& view, ProgramPlaces places)
    : state_(state),
      settings_(settings),
      reporter_(reporter),
      view_(view),
      places_(std::move(places)) {}

void MainCommands::startup() {
    states_ = CommandStates{};
    view_.showcommands(states_);
    view_.showcaption(std::string(" ") + kProgramTitle + " " + kVersionText);
    state_.outputFolder = io::withseparator(places_.startFolder);
    state_.inputFolder = io::withseparator(places_.startFolder);
    view_.showfolders(state_.inputFolder, state_.outputFolder);
    view_.showstatus(kStatusIdle);
    view_.showoptions(state_.verifyRosters, state_.allowNameChanges, state_.allowPositionChanges);
}

OpenOutcome MainCommands::openleaguefile(const std::string& chosenPath) {
    if (chosenPath.empty()) return OpenOutcome::cancelled;

    // Choosing a file makes its folder the current folder, whatever becomes of the file.
    const Status moved = io::setcurrentfolder(io::folderofpath(chosenPath));
    if (moved) {
        driveFolders_.notecurrentfolder(io::currentfolder());
    } else {
        reportfault(reporter_, moved.message());
    }
    // The league that is open is read again only when its files are no longer what it was read
    // from (or what this program last wrote): the way out of "open the league again".
    WhenOpen whenOpen = WhenOpen::keep;
    // The same league however it is spelled (a link to it, on Windows another letter case).
    if (state_.league.isloaded() && io::samefile(chosenPath, state_.league.leagueFilePath)) {
        if (filesasopened()) return OpenOutcome::alreadyOpen;
        whenOpen = WhenOpen::readAgain;
    }

    states_.teamList = false;
    view_.showcommands(states_);
    view_.showstatus(kStatusLoading);

    OpenedLeague opened;
    const OpenOutcome outcome = openleaguefor(
        LeagueUse::keepOpen, chosenPath, state_, places_.dataFolder, reporter_, view_, opened,
        [this] { showloadedleague(); }, whenOpen);
    if (outcome != OpenOutcome::loaded) {
        // The league that was open stays open, and so do its team list and its title.
        const bool open = state_.league.isloaded();
        states_.teamList = open;
        view_.showcommands(states_);
        view_.showstatus(open ? kStatusLeague + state_.league.leagueTitle : kStatusIdle);
    }
    offerundoafteropen(chosenPath, outcome, opened.recovery);
    return outcome;
}

bool MainCommands::filesasopened() const {
    const LeagueModel& league = state_.league;
    if (!league.leagueFilePrint.known()) return true;
    io::ContentsPrint leagueNow;
    io::ContentsPrint playerNow;
    return io::printoffile(league.leagueFilePath, leagueNow) &&
           io::printoffile(league.playerFilePath, playerNow) &&
           filesasremembered(league, leagueNow, playerNow);
}

void MainCommands::offerundoafteropen(const std::string& chosenPath, OpenOutcome outcome,
                                      const Recovery& recovery) {
    if (outcome == OpenOutcome::cancelled || outcome == OpenOutcome::alreadyOpen) return;
    const bool pending = afterrecovery(recovery) != AfterRecovery::goOn;
    if (outcome == OpenOutcome::loaded) {
        // A league whose cut-off run could not be brought to a whole state, or whose backups
        // are the only copy of the league before it: Undo is offered (the box has said why).
        if (pending) {
            undoTarget_ = undotarget(state_);
            changeundo(UndoChange::enable);
        }
        return;
    }
    // A league file that cannot be read, whose last update run left its backups: undo needs
    // only those, so it is offered for that league.
    UndoTarget target = undotargetofpath(chosenPath, places_.dataFolder);
    std::optional<RunRecord> record;
    const BackupFiles files = backupfiles(target.leagueBackupPath, target.playerBackupPath);
    if (target.leagueBackupPath.empty() || !readrecord(files.record, record) || !record ||
        !recordofleague(*record, GivenLeague{target.leagueFile, target.playerFile}, files.record) ||
        !io::isregularfile(files.league) || !io::isregularfile(files.player)) {
        return;
    }
    reporter_.messagebox(kProgramTitle,
                         "The backups of the last update run of " + target.leagueFile +
                             " are kept in " + io::folderofpath(target.leagueBackupPath) +
                             ": Commissioner Functions > Undo Last Update puts them back.",
                         BoxIcon::none);
    undoTarget_ = std::move(target);
    changeundo(UndoChange::enable);
}

void MainCommands::showloadedleague() {
    state_.selectedPosition = -1;
    view_.showteamlist(state_.league.teamList);
    view_.showstatus(kStatusLeague + state_.league.leagueTitle);
    states_.teamList = true;
    states_.create = true;
    states_.update = true;
    states_.undo = false;
    states_.view = true;
    refreshteamcommands();
    view_.showcommands(states_);

    if (!places_.portable && !folderChosen_) {
        const std::string own = io::withseparator(io::folderofpath(state_.league.leagueFilePath));
        state_.inputFolder = own;
        state_.outputFolder = own;
    }
    settings_.makefolder();
    settings_.restoreleaguesettings(state_, [this](int position) {
        view_.showselection(position);
        if (position >= 0) teamselectionstep();
    });
    view_.showfolders(state_.inputFolder, state_.outputFolder);

    reporter_.addline(io::asciiuppercase(state_.league.leagueName) + kLeagueLoaded);
    scaninputfolder();
    refreshteamcommands();
    view_.showcommands(states_);
}

void MainCommands::selectteam(int position) {
    if (position < 0 || position >= static_cast<int>(state_.league.teamList.size())) return;
    state_.selectedPosition = position;
    teamselectionstep();
}

void MainCommands::teamselectionstep() {
    refreshteamcommands();
    view_.showcommands(states_);
    settings_.savestate(state_);
}

void MainCommands::refreshteamcommands() {
    const int t = state_.selectedteam();
    const bool selected = state_.league.isloaded() && isselectableteam(state_.league, t);
    states_.create = selected;
    states_.view = selected && state_.league.team(t).hasUpdate;
}

void MainCommands::chooseoutputfolder(const FolderChoice& choice) {
    if (choice.code != kFolderChosen) return;
    folderChosen_ = true;
    state_.outputFolder = io::withseparator(choice.path);
    view_.showfolders(state_.inputFolder, state_.outputFolder);
    settings_.makefolder();
    settings_.savestate(state_);
}

void MainCommands::chooseinputfolder(const FolderChoice& choice) {
    if (choice.code == kFolderChosen) {
        folderChosen_ = true;
        state_.inputFolder = io::withseparator(choice.path);
        view_.showfolders(state_.inputFolder, state_.outputFolder);
        settings_.makefolder();
        settings_.savestate(state_);
    }
    // Rescanned either way, and View follows the new flags at once.
    scaninputfolder();
    refreshteamcommands();
    view_.showcommands(states_);
}

void MainCommands::scaninputfolder() {
    const Status scanned = scanupdatefiles(state_.league, state_.inputFolder);
    if (!scanned) reportfault(reporter_, scanned.message());
}

void MainCommands::toggleoption(Option option) {
    switch (option) {
        case Option::verifyRosters:
            state_.verifyRosters = !state_.verifyRosters;
            break;
        case Option::allowNameChanges:
            state_.allowNameChanges = !state_.allowNameChanges;
            break;
        case Option::allowPositionChanges:
            state_.allowPositionChanges = !state_.allowPositionChanges;
            break;
    }
    view_.showoptions(state_.verifyRosters, state_.allowNameChanges, state_.allowPositionChanges);
}

void MainCommands::createupdatefile() {
    if (!states_.create) return;
    const LockWait wait(readlocks(state_.league), state_.league.leagueFilePath, view_);
    makeupdatefile(state_, state_.selectedteam(), reporter_);
}

void MainCommands::updaterosters() {
    if (!states_.update) return;
    const LockWait wait(updatelocks(state_), state_.league.leagueFilePath, view_);
    undoTarget_.reset();
    state_.keptRuns = settings_.keptruns();
    const ApplyResult result = applyupdatefiles(state_, reporter_);
    if (result.status) {
        if (std::optional<std::string> none = nofilesline(state_, result)) reporter_.addline(*none);
    }
    changeundo(result.undo);
}

std::optional<std::vector<std::string>> MainCommands::previewupdate() {
    if (!states_.update) return {};
    // Lines and boxes go to the preview, unless the run could not look at any file: then its
    // boxes say why.
    const LockWait wait(readlocks(state_.league), state_.league.leagueFilePath, view_);
    LinesApartReporter lines(reporter_);
    PreviewRun preview(state_, lines);
    if (!preview.run()) {
        for (const RunRecorder::Event& box : preview.boxes()) {
            reporter_.messagebox(box.title, box.text, box.icon);
        }
        return std::nullopt;
    }
    return std::move(lines.lines);
}

void MainCommands::undoupdate() {
    if (!states_.undo) return;
    // The open league's backups, or those of the league that the last open could not read.
    const bool ofOpenLeague =
        !undoTarget_ || io::samefile(undoTarget_->leagueFile, state_.league.leagueFilePath);
    // The locks are held for each undo, not while the question waits for an answer.
    const auto undo = [&](IfNewer ifNewer) {
        if (!ofOpenLeague) return UndoRun(*undoTarget_, reporter_, ifNewer).run();
        const LockWait wait(updatelocks(state_), state_.league.leagueFilePath, view_);
        return dp::undolastupdate(state_, reporter_, ifNewer);
    };
    UndoResult undone = undo(IfNewer::refuse);
    if (undone.newerFiles) {
        if (!view_.askyesno(kProgramTitle,
                            undone.status.message() + "\n\nUndo the update anyway?")) {
            return;
        }
        undone = undo(IfNewer::keepAndRestore);
    }
    tellundone(undone, ofOpenLeague ? undotarget(state_) : *undoTarget_);
}

void MainCommands::tellundone(const UndoResult& undone, const UndoTarget& target) {
    if (undone.restored) reporter_.addline(undoneline(target));
    if (undone.restored && !undone.kept.league.empty()) {
        reporter_.messagebox(kProgramTitle, keptfilestext(target, undone.kept), BoxIcon::none);
    }
    if (undone.undo == UndoChange::disable) undoTarget_.reset();
    changeundo(undone.undo);
}

RunHistory MainCommands::updatehistory() const {
    if (!state_.league.isloaded()) return {};
    return runhistory(state_.league.leagueFilePath, places_.dataFolder);
}

std::string MainCommands::historyreport(int number, ReportFormat format) {
    const RunHistory kept = updatehistory();
    for (const HistoryEntry& entry : kept.history.entries) {
        if (entry.number != number) continue;
        std::string report;
        if (Status made = dp::historyreport(entry, format, report); !made) {
            reportfault(reporter_, made.message() + ".");
            return {};
        }
        return report;
    }
    reportfault(reporter_, "Run " + std::to_string(number) + " is no longer in the history of " +
                               state_.league.leagueFilePath + ".");
    return {};
}

void MainCommands::restorebeforerun(int number) {
    if (!state_.league.isloaded()) return;
    const auto restore = [&](IfNewer ifNewer) {
        const LockWait wait(updatelocks(state_), state_.league.leagueFilePath, view_);
        return undotorun(state_, reporter_, number, ifNewer);
    };
    UndoResult undone = restore(IfNewer::refuse);
    if (undone.newerFiles) {
        if (!view_.askyesno(kProgramTitle, undone.status.message())) return;
        undone = restore(IfNewer::keepAndRestore);
    }
    UndoTarget target = undotarget(state_);
    target.run = number;
    tellundone(undone, target);
}

ViewResult MainCommands::viewselectedupdatefile() {
    if (!states_.view) return ViewResult{Status::error("no team is selected"), {}, {}};
    return viewerlines(state_, state_.selectedteam(), reporter_);
}

void MainCommands::changeundo(UndoChange change) {
    if (change == UndoChange::keep) return;
    states_.undo = change == UndoChange::enable;
    view_.showcommands(states_);
}

}  // namespace dp
