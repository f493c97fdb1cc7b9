// SPDX-License-Identifier: GPL-3.0-or-later
// The About box frmAbout: the program's icon, title, version and description, OK, and System
// Info, which starts the system's system-information tool: on Windows the one the registry
// names, on Linux the first installed of a few system-information programs.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QPushButton;

namespace dp {

class Dialogs;

// The system-information programs System Info looks for on Linux, in this order, by name on
// PATH.
QStringList systeminfoprograms();

// The first of programs found on PATH (as a full path), empty when none is.
QString firstprogramonpath(const QStringList& programs);

// Finds the program System Info starts, as a full path; empty when there is none.
using SystemInfoFinder = std::function<QString()>;

// The shipped finder: on Windows the tool the registry names (systeminfotool over
// io::machineregistrystring), elsewhere firstprogramonpath(systeminfoprograms()).
QString findsysteminfotool();

class FrmAbout : public QDialog {
    Q_OBJECT

  public:
    // The "unavailable" box goes through dialogs. findTool finds the program System Info
    // starts; the shipped program passes findsysteminfotool.
    FrmAbout(Dialogs& dialogs, QWidget* parent = nullptr,
             SystemInfoFinder findTool = findsysteminfotool);

  protected:
    // Esc presses OK.
    void reject() override;

  private:
    void startsysteminfo();

    Dialogs& dialogs_;
    SystemInfoFinder findTool_;
    QPushButton* ok_ = nullptr;
};

}  // namespace dp
