// SPDX-License-Identifier: GPL-3.0-or-later
// The one seam through which the windows run every modal window: message boxes, the open
// dialog, the folder chooser, the viewer and the About box. The program runs them with
// QDialog::exec(); tests answer them with scripted handlers instead of waiting on a screen.
#pragma once

#include <QString>

#include "updates/reporter.h"

class QDialog;
class QWidget;

namespace dp {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Shows dialog modally and returns when it has closed, with its result code
    // (QDialog::Accepted or QDialog::Rejected).
    virtual int exec(QDialog& dialog) = 0;
};

// Makes dialog a dialog on any window manager: a dialog window with a title and no minimize or
// maximize button (its close button kept when it has one), which undoes being minimized (some
// window managers iconify the whole program with it) and brings its parent window back too.
void keepasdialog(QDialog& dialog);

// Runs each dialog, kept as a dialog (keepasdialog), with its own event loop until the user
// closes it.
class ModalDialogs final : public Dialogs {
  public:
    int exec(QDialog& dialog) override;
};

// A message box with an OK button, the given title and text, and a warning icon or none,
// shown through dialogs.
void showmessagebox(Dialogs& dialogs, QWidget* parent, const QString& title, const QString& text,
                    BoxIcon icon);

// A question box with Yes and No buttons (No the default), shown through dialogs. True when it
// was answered Yes.
bool askyesno(Dialogs& dialogs, QWidget* parent, const QString& title, const QString& question);

}  // namespace dp
