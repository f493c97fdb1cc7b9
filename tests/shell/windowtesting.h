// SPDX-License-Identifier: GPL-3.0-or-later
// Answering the windows' modal dialogs in tests: message boxes are recorded and answered OK;
// every other dialog goes to the next scripted handler, which may drive the real dialog's
// widgets and returns its result code. A dialog nobody expected is recorded and rejected, so
// a test fails on it instead of waiting on a screen.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "shell/dialogs.h"

namespace dp::test {

// Makes the test program draw in the tests' own fonts (DEPTHPOST_TEST_FONTCONFIG, written by
// tests/CMakeLists.txt: DejaVu alone), so that what the tests measure is the same on every
// machine, unless DEPTHPOST_TEST_FONTS is "machine" (the machine-fonts test preset), which
// leaves the machine's own fonts. Called from each test class's initMain, before its
// application starts. Windows has no fontconfig: there the machine's fonts are always used.
inline void usetestfonts() {
#ifdef DEPTHPOST_TEST_FONTCONFIG
    if (qgetenv("DEPTHPOST_TEST_FONTS") != "machine") {
        qputenv("FONTCONFIG_FILE", DEPTHPOST_TEST_FONTCONFIG);
    }
#endif
}

struct RecordedBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

class ScriptedDialogs : public Dialogs {
  public:
    using Handler = std::function<int(QDialog&)>;

    void then(Handler handler) { handlers_.push_back(std::move(handler)); }
    // The answer to the next question box (one with a Yes button).
    void answer(QMessageBox::StandardButton button) { answers_.push_back(button); }
    bool allanswered() const { return handlers_.empty() && answers_.empty(); }

    int exec(QDialog& dialog) override {
        // No window waits for the user under the wait cursor of a command at work.
        if (QApplication::overrideCursor() != nullptr) {
            underwaitcursor << dialog.objectName() + QStringLiteral(": ") + dialog.windowTitle();
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            if (box->button(QMessageBox::Yes) == nullptr) return QMessageBox::Ok;
            if (answers_.empty()) {
                unexpected << QStringLiteral("question: ") + box->text();
                return QMessageBox::No;
            }
            const QMessageBox::StandardButton button = answers_.front();
            answers_.pop_front();
            return button;
        }
        if (handlers_.empty()) {
            unexpected << dialog.objectName() + QStringLiteral(": ") + dialog.windowTitle();
            return QDialog::Rejected;
        }
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        return handler(dialog);
    }

    std::vector<RecordedBox> boxes;
    QStringList unexpected;
    QStringList underwaitcursor;

  private:
    std::deque<Handler> handlers_;
    std::deque<QMessageBox::StandardButton> answers_;
};

// Answers the open dialog with path, as if the user had chosen that file.
inline ScriptedDialogs::Handler choosefile(const QString& path) {
    return [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return int(QDialog::Rejected);
        files->selectFile(path);
        return int(QDialog::Accepted);
    };
}

// Cancels whatever dialog comes.
inline ScriptedDialogs::Handler canceldialog() {
    return [](QDialog&) { return int(QDialog::Rejected); };
}

// Where a click on item of tree lands on its name: just right of where its row begins. A deep
// item's row runs on past the list's right edge, so that the row's middle may be out of view.
inline QPoint onitemname(QTreeWidget* tree, QTreeWidgetItem* item) {
    const QRect row = tree->visualItemRect(item);
    return {row.left() + 4, row.center().y()};
}

}  // namespace dp::test
