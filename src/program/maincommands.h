// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands as procedures over the program's state: start-up, opening a
// league, selecting a team, the two Browse buttons and the three commissioner options. Each
// runs its steps in their fixed order and tells the window what to show through MainView, so
// the window only gathers the inputs (the chosen file, the chosen folder, the selected entry)
// and draws what it is told.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "league/leaguefile.h"
#include "program/folderchooser.h"
#include "program/lockwait.h"
#include "program/openleague.h"
#include "program/programplaces.h"
#include "program/runhistory.h"
#include "program/settings.h"
#include "updates/backup.h"
#include "updates/programstate.h"
#include "updates/reporter.h"
#include "updates/undorun.h"
#include "updates/viewer.h"

namespace dp {

inline constexpr const char* kStatusIdle = "Status";
inline constexpr const char* kStatusLoading = "Loading League Info";
inline constexpr const char* kStatusLeague = "League:";
inline constexpr const char* kLeagueLoaded = " league file loaded";

// Which of the main window's controls are enabled; the rest are always enabled.
struct CommandStates {
    bool teamList = false;  // Combo1
    bool create = false;    // Create DepthPost File
    bool update = false;    // Update League Rosters
    bool undo = false;      // Undo Last Update
    bool view = false;      // View DepthPost Data File

    friend bool operator==(const CommandStates&, const CommandStates&) = default;
};

// What the commands change on the main window. While a command waits for another DepthPost
// run to let go of the league's files, it calls the view's LockWaitView functions.
class MainView : public LockWaitView {
  public:
    virtual ~MainView() = default;
    virtual void showcaption(const std::string& caption) = 0;
    // Panel 1 of the status bar.
    virtual void showstatus(const std::string& text) = 0;
    // Empties the team drop-down and fills it with names, with no entry selected.
    virtual void showteamlist(const std::vector<std::string>& names) = 0;
    // Selects drop-down position (-1: none) without counting as the user's selection.
    virtual void showselection(int position) = 0;
    // Text3 and Text2.
    virtual void showfolders(const std::string& inputFolder, const std::string& outputFolder) = 0;
    virtual void showcommands(const CommandStates& states) = 0;
    // The check marks of Verify Rosters, Allow Name Changes and Allow Position Changes.
    virtual void showoptions(bool verify, bool nameChanges, bool positionChanges) = 0;
    // Asks question in a box with Yes and No buttons (No the default); true for Yes.
    virtual bool askyesno(const std::string& title, const std::string& question) = 0;
};

enum class Option { verifyRosters, allowNameChanges, allowPositionChanges };

class MainCommands {
  public:
    // All four must outlive this object. settings reports through reporter. The backups of a
    // league are kept in places.dataFolder, the working folders start in places.startFolder.
    MainCommands(ProgramState& state, Settings& settings, Reporter& reporter, MainView& view,
                 ProgramPlaces places);

    // Start-up: the caption " DepthPost " and the version as the caption writes it
    // (kVersionText), the team list disabled, both folders set to the start folder with a
    // trailing separator. Reads nothing.
    void startup();

    // File > Open League File with the path the open dialog returned (empty: cancelled).
    // A chosen file's folder becomes the process's current folder. An empty path changes
    // nothing else, and neither does the open league's own path while its files hold what it
    // was read from (or what this program last wrote); when they do not, it is read again.
    // Before the league is read, what a cut-off update run or undo of it left is brought to a
    // whole state (a box says what was done). A rejected or unreadable file shows its box and
    // leaves the open league as it was; a loaded one fills the team list, sets the backup
    // paths, enables the commands, restores the league's settings (which selects a team),
    // adds "<NAME> league file loaded" and scans the input folder for update files. In an
    // installed program, while no folder has been chosen in this run, both folders become the
    // league's own folder before its settings are restored, so that a league seen for the
    // first time keeps its update files beside it.
    OpenOutcome openleaguefile(const std::string& chosenPath);

    // The user selected drop-down position (0-based): the team-selection step.
    void selectteam(int position);

    // The output and input folders' Browse buttons, with what the folder chooser returned.
    // The input folder's is followed by a scan of the input folder (chosen or not), and View
    // DepthPost Data File follows what it found.
    void chooseoutputfolder(const FolderChoice& choice);
    void chooseinputfolder(const FolderChoice& choice);

    // One of the three commissioner options was clicked: its check mark turns over.
    void toggleoption(Option option);

    // Owner Functions > Create DepthPost File (F1): the selected team's update file.
    void createupdatefile();
    // Commissioner Functions > Update League Rosters (F12): backs up and applies the input
    // folder's update files; Undo Last Update becomes available once the backups are made.
    void updaterosters();
    // Commissioner Functions > Preview Update: the update run as a dry run, with the same checks
    // and lines plus what each applied file would change and why a file would be refused. Its
    // boxes show as the run's do; its lines are returned, not added to the message list, or
    // nothing when the run could not look at any file (the league file or the input folder
    // could not be read: a box has said why). Writes nothing, not even the backups, and leaves
    // Undo as it is. Enabled with Update League Rosters.
    std::optional<std::vector<std::string>> previewupdate();
    // Commissioner Functions > Undo Last Update. When the game has rewritten the league since the
    // update, asks first (Yes/No) whether to undo anyway; Yes keeps the newer files beside the
    // backups and undoes, No changes nothing.
    void undoupdate();
    // Commissioner Functions > Update History...: the open league's kept runs, newest first
    // (empty when no league is open or it has none).
    RunHistory updatehistory() const;
    // The report of the open league's run number in format; a box says why when it cannot be
    // made, and the text is then empty.
    std::string historyreport(int number, ReportFormat format);
    // Update History's Restore League Before This Run: asks first (Yes/No), naming where the
    // league's files as they are now are kept; Yes puts the league back as it was before run
    // number (with every check of Undo Last Update), and a line in the message list says so;
    // No changes nothing. Undo Last Update is off afterwards, as after an undo.
    void restorebeforerun(int number);
    // Commissioner Functions > View DepthPost Data File: the viewer's lines for the selected
    // team's update file (a box and no lines when it cannot be read).
    ViewResult viewselectedupdatefile();

    // The current folders of the drives, which the folder chooser starts from.
    const DriveFolders& drivefolders() const { return driveFolders_; }

  private:
    // The steps for a league that has just been loaded: team list, commands, its settings, the
    // loaded line and the scan of the input folder.
    void showloadedleague();
    void teamselectionstep();
    // Create and View act on the selected team, so they are off while none is selected.
    void refreshteamcommands();
    void scaninputfolder();
    void changeundo(UndoChange change);
    // After an undo (of the last run, or of a run of the history): its line, the box that names
    // the files it kept, and Undo's new state. The CLI's undo says the same.
    void tellundone(const UndoResult& undone, const UndoTarget& target);
    // Whether the open league's files still hold what it was read from or this program last
    // wrote (a file that cannot be read does not).
    bool filesasopened() const;
    // After an open: Undo for a league whose cut-off run the open could not bring to a whole
    // state, or whose league file could not be read though its backups are there.
    void offerundoafteropen(const std::string& chosenPath, OpenOutcome outcome,
                            const Recovery& recovery);

    ProgramState& state_;
    Settings& settings_;
    Reporter& reporter_;
    MainView& view_;
    ProgramPlaces places_;
    // What Undo works on when it is not the open league's last run (see offerundoafteropen).
    std::optional<UndoTarget> undoTarget_;
    bool folderChosen_ = false;  // a Browse of this run has chosen a folder
    CommandStates states_;
    DriveFolders driveFolders_;
};

}  // namespace dp
