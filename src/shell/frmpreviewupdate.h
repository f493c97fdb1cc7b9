// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of an update run, frmPreviewUpdate: the lines a dry run of "Update League Rosters"
// gives in a commissioner's words (List1: which teams would be updated and which would not,
// why, and what each file would change) under a note that nothing was written (Label1), in the
// viewer's fixed-width font inside the frame Frame1. Modal; it can be made larger, and long
// lines wrap at its width, so that nothing needs scrolling sideways.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

namespace dp {

class FrmPreviewUpdate : public QDialog {
    Q_OBJECT

  public:
    // lines: the preview's lines, in the order given.
    explicit FrmPreviewUpdate(const std::vector<std::string>& lines, QWidget* parent = nullptr);
};

}  // namespace dp
