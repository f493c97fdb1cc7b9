// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of an update run, frmPreviewUpdate: the lines a dry run of "Update League Rosters"
// gives (List1, with what each file would change and why a file would be refused) under a
// note that nothing was written (Label1), in the viewer's fixed-width font inside the frame
// Frame1. Modal, fixed in size, closed with the window's close control, like the viewer.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

namespace dp {

class FrmPreviewUpdate : public QDialog {
    Q_OBJECT

  public:
    // lines: the dry run's message-list lines, in the order given.
    explicit FrmPreviewUpdate(const std::vector<std::string>& lines, QWidget* parent = nullptr);
};

}  // namespace dp
