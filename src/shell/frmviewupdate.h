// SPDX-License-Identifier: GPL-3.0-or-later
// The update file viewer frmViewUpdate: the column heading (Label1) and one line per listed
// slot (List1) in a fixed-width font, inside the frame "DepthPost Roster" (Frame1). Modal,
// fixed in size, closed with the window's close control.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace dp {

// A fixed-pitch font at 9.75 points, chosen by what the font the system gives is, not by its
// name: Courier (or what the system takes for it), else the system's fixed-width font, else
// the first fixed-pitch font the machine has; the system's fixed-width font when none is.
QFont viewerfont();

// A modal, fixed-size window of lines, as the viewer and the preview of an update run are: its
// frame Frame1 holds a heading (Label1) above the lines (List1), both in viewerfont(). Sizes are
// in twips; the frame, the heading and the list take the room the window's size leaves them.
struct LinesWindow {
    const char* objectName;
    QString title;
    int width;
    int height;
    QString frameTitle;
    QString heading;
};
// Lays dialog out as window with lines in its list, centred on the screen.
void setuplineswindow(QDialog& dialog, const LinesWindow& window, const QStringList& lines);

class FrmViewUpdate : public QDialog {
    Q_OBJECT

  public:
    // lines: viewerlines' lines, bytes shown as Latin-1, in the order given.
    explicit FrmViewUpdate(const std::vector<std::string>& lines, QWidget* parent = nullptr);
};

}  // namespace dp
