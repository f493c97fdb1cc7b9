// SPDX-License-Identifier: GPL-3.0-or-later
// The About box frmAbout: the program's icon, title, version and description, OK, and System
// Info, which starts the first installed of a few system-information programs.
#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;

namespace dp {

class Dialogs;

// The system-information programs System Info looks for, in this order, by name on PATH.
QStringList systeminfoprograms();

class FrmAbout : public QDialog {
    Q_OBJECT

  public:
    // The "unavailable" box goes through dialogs. programs are the names System Info looks
    // for; the shipped program passes systeminfoprograms().
    FrmAbout(Dialogs& dialogs, QWidget* parent = nullptr,
             const QStringList& programs = systeminfoprograms());

  protected:
    // Esc presses OK.
    void reject() override;

  private:
    void startsysteminfo();

    Dialogs& dialogs_;
    QStringList programs_;
    QPushButton* ok_ = nullptr;
};

}  // namespace dp
