// SPDX-License-Identifier: GPL-3.0-or-later
// The update file viewer frmViewUpdate: the column heading (Label1) and one line per listed
// slot (List1) in a fixed-width font, inside the frame "DepthPost Roster" (Frame1). Modal,
// fixed in size, closed with the window's close control.
#pragma once

#include <QDialog>
#include <QFont>
#include <string>
#include <vector>

namespace dp {

// Courier at 9.75 points where it is installed, else the system's fixed-width font at that
// size.
QFont viewerfont();

class FrmViewUpdate : public QDialog {
    Q_OBJECT

  public:
    // lines: viewerlines' lines, bytes shown as Latin-1, in the order given.
    explicit FrmViewUpdate(const std::vector<std::string>& lines, QWidget* parent = nullptr);
};

}  // namespace dp
