// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dialogs.h"

#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

namespace dp {
namespace {

// Takes a dialog out of the minimized state at once, and its parent window with it.
class UnminimizeFilter : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange) return false;
        auto* dialog = qobject_cast<QWidget*>(watched);
        if (dialog == nullptr || !dialog->isMinimized()) return false;
        // After the state change has been handled.
        QTimer::singleShot(0, dialog, [dialog] {
            if (QWidget* parent = dialog->parentWidget(); parent != nullptr) {
                QWidget* top = parent->window();
                if (top->isMinimized())
                    top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
            }
            dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
            dialog->activateWindow();
        });
        return false;
    }
};

}  // namespace

void keepasdialog(QDialog& dialog) {
    Qt::WindowFlags flags = dialog.windowFlags();
    // Without CustomizeWindowHint the window manager decides the buttons; keep the close
    // button such a window has.
    if (!(flags & Qt::CustomizeWindowHint)) flags |= Qt::WindowCloseButtonHint;
    flags &= ~(Qt::WindowType_Mask | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    flags |= Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (flags != dialog.windowFlags()) dialog.setWindowFlags(flags);
    // Once per dialog, however often it is run.
    constexpr const char* kKept = "depthpostKeptAsDialog";
    if (!dialog.property(kKept).toBool()) {
        dialog.installEventFilter(new UnminimizeFilter(&dialog));
        dialog.setProperty(kKept, true);
    }
}

int ModalDialogs::exec(QDialog& dialog) {
    keepasdialog(dialog);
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
