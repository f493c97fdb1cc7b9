// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser newdirfrm: a drive list (Drive1), a directory list (Dir1) that shows the
// open folder's parents as a tree with its subfolders below, the open folder's whole path
// below them (Label2), the mode's instruction (Label1), O.K. (Command1) and Cancel (Command2).
// A double click opens a folder, a single click only highlights it; O.K. returns the folder
// that is open, which is drawn in bold, apart from a merely highlighted one.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "program/folderchooser.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace dp {

class Dialogs;

class NewDirFrm : public QDialog {
    Q_OBJECT

  public:
    // Starts where chooserstart says, from startFolder (the folder the field beside Browse
    // shows) and the process's current folder; the other drives start at the current folders
    // in driveFolders. Boxes (a drive or folder that cannot be read) go through dialogs. drives
    // are the drive list's drives (machinedrives): roots such as "C:\" on Windows, mount points
    // on Linux.
    NewDirFrm(Dialogs& dialogs, FolderMode mode, const DriveFolders& driveFolders,
              QWidget* parent = nullptr, std::vector<std::string> drives = machinedrives(),
              const std::string& startFolder = {});

    // kFolderNotAnswered until a button closes the window, then kFolderChosen with the open
    // folder's path or kFolderCancelled.
    const FolderChoice& choice() const { return choice_; }
    // The folder Dir1 has open, in the chooser's form.
    const std::string& openfolder() const { return open_; }

  protected:
    // Neither button is the cancel button: Esc does nothing.
    void reject() override {}
    // Closing the window by other means counts as Cancel.
    void closeEvent(QCloseEvent* event) override;
    // Enter on Dir1 opens the highlighted folder, as a double click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void choosedrive(int index);
    // Shows folder of drive in Dir1. A folder that cannot be listed keeps the list as it was, a
    // box says why, and returns false.
    bool showfolder(const std::string& drive, const std::string& folder);
    // Shows folder of drive in Dir1 with its subfolders names, open.
    void fillfolder(const std::string& drive, const std::string& folder,
                    const std::vector<std::string>& names);
    // Scrolls Dir1 to the open folder: its subfolders below it in view, its name sideways.
    void scrolltoopen();
    // The open folder's path in Label2, the window as high as it needs.
    void showpath();
    void openitem(QTreeWidgetItem* item);
    void ok();
    void cancel();

    Dialogs& dialogs_;
    DriveFolders driveFolders_;
    std::vector<std::string> drives_;
    int driveIndex_ = 0;
    std::string open_;
    std::string treeTop_;  // the drive whose folders Dir1 shows
    FolderChoice choice_;
    QComboBox* drive1_ = nullptr;
    QTreeWidget* dir1_ = nullptr;
    QLabel* label2_ = nullptr;
};

}  // namespace dp
