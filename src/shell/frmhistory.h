// SPDX-License-Identifier: GPL-3.0-or-later
// The history of the open league's update runs, frmHistory: one row a kept run, newest first, in
// the columns depthpost-cli prints (List1); under it the entries that could not be read
// (Label1); for the chosen run its teams (Label2) and its report as plain text in the viewer's
// fixed-width font (Text1); and Copy Report (Command1), Restore League Before This Run
// (Command2) and Close (Command3). Modal; it can be made larger.
//
// The window takes its runs from a HistorySource, so that it knows nothing of where they are
// kept: the main window gives its commands, a test a list of its own.
#pragma once

#include <QDialog>
#include <QString>
#include <map>
#include <string>

#include "program/runhistory.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace dp {

class HistorySource {
  public:
    virtual ~HistorySource() = default;
    // The league's kept runs, newest first, each with what its files hold since.
    virtual RunHistory load() = 0;
    // The report of run number as plain text; empty when it cannot be made (the source has
    // said why).
    virtual std::string report(int number) = 0;
    // Puts the league back as it was before run number; asking the user first is the source's.
    virtual void restore(int number) = 0;
};

class FrmHistory : public QDialog {
    Q_OBJECT

  public:
    // Loads the runs from source, which must outlive the window, and chooses the newest.
    explicit FrmHistory(HistorySource& source, QWidget* parent = nullptr);

    // The number of the chosen run; 0 when none is chosen.
    int chosenrun() const;

  private:
    // The entry of the chosen row, or nullptr.
    const HistoryEntry* chosenentry() const;
    // Loads the runs again and chooses run keep when it is still there, else the newest.
    void reload(int keep);
    void showchosen();
    void copyreport();
    void restorechosen();

    HistorySource& source_;
    RunHistory history_;
    // The reports made in this load, by run number (an empty one could not be made: its box is
    // not shown again while the user moves through the list).
    std::map<int, QString> reports_;
    QString shownReport_;  // the chosen run's report, as Text1 shows it

    QTreeWidget* list1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QPlainTextEdit* text1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
};

}  // namespace dp
