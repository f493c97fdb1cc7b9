// SPDX-License-Identifier: GPL-3.0-or-later
// The application's style: the style Qt chose for the program (the desktop's, or the one that
// -style or QT_STYLE_OVERRIDE names), answering everything as that style does. One answer only
// comes later: the icon of a menu bar's overflow button (the button that shows the menus that
// do not fit) is read from the style's image files when it is first drawn, not while the menu
// bar is made. The main window always makes room for its menus, so that button never shows,
// and reading its images at once made every start load all of Qt's image format plugins to
// learn that the files are PNG images.
#pragma once

#include <QProxyStyle>

namespace dp {

class ProgramStyle : public QProxyStyle {
  public:
    // Takes base, the style that draws (the application's style as Qt chose it), as its own.
    explicit ProgramStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override;
};

// Makes a ProgramStyle over the style Qt has chosen the application's style. Once, after the
// QApplication is made and before the first widget.
void useprogramstyle();

}  // namespace dp
