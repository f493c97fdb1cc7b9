// SPDX-License-Identifier: GPL-3.0-or-later
// The main window frmMain: the team drop-down, the two folders with their Browse buttons, the
// message list, the status bar and the menus. Each handler gathers its inputs (the chosen
// file, the chosen folder, the selected entry) and calls one procedure of MainCommands, which
// tells the window what to show.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <string>

#include "program/maincommands.h"
#include "program/programplaces.h"
#include "program/settings.h"
#include "shell/frmhistory.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QLineEdit;
class QProgressDialog;

namespace dp {

class Dialogs;
class MessageList;
class StatusPanel;

class FrmMain : public QMainWindow, private MainView, private Reporter, private HistorySource {
    Q_OBJECT

  public:
    // Runs start-up (nothing is read). Every modal window goes through dialogs, which must
    // outlive the window.
    FrmMain(Dialogs& dialogs, const ProgramPlaces& places, QWidget* parent = nullptr);
    ~FrmMain() override;

    const ProgramState& state() const { return state_; }

    // Opens the league file at path as File > Open League File does with a chosen file (the
    // program's LEAGUE argument, a file dropped onto the window).
    void openleaguepath(const QString& path);

  protected:
    // A league file (.lge) dragged from a file manager and dropped onto the window opens.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildcontrols();
    // The status bar's three panels under client, as wide as their texts need.
    void buildstatusbar(QWidget* client);
    void buildmenus();
    void showclock();

    // Menu commands and controls.
    void openleaguefile();
    // The open command after its dialog; a league that opens leaves the focus on the team list.
    void openchosenleague(const std::string& path);
    // The message list's selected lines, one a line, onto the clipboard.
    void copymessages();
    // The open dialog: the chosen file's path, empty when cancelled.
    std::string chooseleaguefile();
    void browseoutputfolder();
    void browseinputfolder();
    FolderChoice choosefolder(FolderMode mode);
    void viewupdatefile();
    void previewupdate();
    // Commissioner Functions > Update History..., over this window's commands.
    void showhistory();
    void showabout();
    // After a run that added lines from row first on: its first line at the top of the list,
    // so that the run's summary is seen.
    void showrunfrom(int first);

    // MainView
    void showcaption(const std::string& caption) override;
    void showstatus(const std::string& text) override;
    void showteamlist(const std::vector<std::string>& names) override;
    void showselection(int position) override;
    void showfolders(const std::string& inputFolder, const std::string& outputFolder) override;
    void showcommands(const CommandStates& states) override;
    void showoptions(bool verify, bool nameChanges, bool positionChanges) override;
    bool askyesno(const std::string& title, const std::string& question) override;
    // While another run holds the league's files: a wait cursor over the window, the status
    // panel naming the league, and a window-modal box with Stop Waiting (Esc), while the clock
    // and the repainting go on.
    bool waitforlock(const std::string& leaguePath, std::chrono::milliseconds waited) override;
    void lockwaitended() override;

    // Reporter: List1 and message boxes.
    void addline(const std::string& line) override;
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override;

    // HistorySource: the open league's kept runs, through the commands.
    RunHistory load() override;
    std::string report(int number) override;
    void restore(int number) override;

    // What the commands' boxes are shown over: the history window while it is open, else this.
    QWidget* boxparent();

    Dialogs& dialogs_;
    ProgramState state_;
    Settings settings_;
    MainCommands commands_;
    std::string lastChosenFile_;           // where the open dialog starts; empty at first
    QProgressDialog* lockWait_ = nullptr;  // while a command waits for a lock
    QString statusBeforeWait_;
    bool waitLifted_ = false;        // the command's wait cursor, lifted while the wait box is up
    FrmHistory* history_ = nullptr;  // while Update History is open

    QComboBox* combo1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text3_ = nullptr;
    MessageList* list1_ = nullptr;
    StatusPanel* statusPanel_ = nullptr;
    StatusPanel* datePanel_ = nullptr;
    StatusPanel* timePanel_ = nullptr;
    QAction* createAction_ = nullptr;
    QAction* verifyAction_ = nullptr;
    QAction* nameChangeAction_ = nullptr;
    QAction* positionChangeAction_ = nullptr;
    QAction* updateAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* historyAction_ = nullptr;
    QAction* compareAction_ = nullptr;
    QAction* previewAction_ = nullptr;
};

}  // namespace dp
