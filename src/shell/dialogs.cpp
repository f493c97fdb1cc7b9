// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dialogs.h"

#include <QDialog>
#include <QMessageBox>

namespace dp {

int ModalDialogs::exec(QDialog& dialog) {
    return dialog.exec();
}

void showmessagebox(Dialogs& dialogs, QWidget* parent, const QString& title, const QString& text,
                    BoxIcon icon) {
    QMessageBox box(icon == BoxIcon::warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    text, QMessageBox::Ok, parent);
    dialogs.exec(box);
}

bool askyesno(Dialogs& dialogs, QWidget* parent, const QString& title, const QString& question) {
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::No);
    return dialogs.exec(box) == QMessageBox::Yes;
}

}  // namespace dp
