// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the screenshots of the window program for its documentation: the main window with the
// made-up sample league open, the viewer listing an update file of that league, the preview of
// an update run, the folder chooser, the About box and, after the run, its history. Run on the
// offscreen platform:
//   window_shots OUTPUT_FOLDER [LEAGUE_FOLDER]
// The sample league is written into LEAGUE_FOLDER (made when missing; a folder that reads like
// a commissioner's, since the windows show it), else into a scratch folder. The program runs
// as an installed one: the league's folder becomes both working folders when it opens.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>

#include "io/files.h"
#include "io/text.h"
#include "league/leaguefile.h"
#include "league/sampleleague.h"
#include "shell/dialogs.h"
#include "shell/frmhistory.h"
#include "shell/frmmain.h"
#include "shell/frmpreviewupdate.h"
#include "shell/frmviewupdate.h"
#include "shell/newdirfrm.h"
#include "shell/programstyle.h"
#include "updates/makeupdatefile.h"
#include "updates/updatefile.h"

namespace {

// Answers the open dialog with the sample league, photographs the other dialogs and closes
// them, and accepts boxes.
class ShotDialogs final : public dp::Dialogs {
  public:
    ShotDialogs(QString league, QString folder)
        : league_(std::move(league)), folder_(std::move(folder)) {}

    int exec(QDialog& dialog) override {
        if (auto* open = qobject_cast<QFileDialog*>(&dialog)) {
            open->selectFile(league_);
            return QDialog::Accepted;
        }
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(box->windowTitle()),
                         qPrintable(box->text()));
            return QDialog::Accepted;
        }
        QString name = QStringLiteral("about");
        if (qobject_cast<dp::FrmViewUpdate*>(&dialog)) name = QStringLiteral("viewer");
        if (qobject_cast<dp::FrmPreviewUpdate*>(&dialog)) name = QStringLiteral("preview");
        if (qobject_cast<dp::NewDirFrm*>(&dialog)) name = QStringLiteral("folder-chooser");
        if (qobject_cast<dp::FrmHistory*>(&dialog)) name = QStringLiteral("history");
        dialog.show();
        QApplication::processEvents();
        if (dialog.grab().save(folder_ + QLatin1Char('/') + name + QStringLiteral(".png")))
            ++saved_;
        dialog.hide();
        return QDialog::Rejected;
    }
    int saved() const { return saved_; }

  private:
    QString league_;
    QString folder_;
    int saved_ = 0;
};

class SilentReporter final : public dp::Reporter {
  public:
    void addline(const std::string&) override {}
    void messagebox(const std::string&, const std::string& text, dp::BoxIcon) override {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    dp::useprogramstyle();  // the program's look
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: window_shots OUTPUT_FOLDER [LEAGUE_FOLDER]\n");
        return 2;
    }
    // Absolute: opening the league moves the current folder.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir scratch;  // the settings file and the backups
    const std::string data = scratch.path().toStdString() + "/";
    const std::string folder =
        argc == 3 ? dp::io::withseparator(
                        QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString())
                  : data;
    if (!dp::io::makefolders(folder)) return 1;
    if (!dp::writesampleleague(folder, "sample", 12, 3, 1)) return 1;
    const std::string league = folder + "sample.lge";

    // An owner's update file for team 3, made the way "Create DepthPost File" makes it.
    std::string changedPath;
    std::string changedBytes;
    {
        dp::ProgramState owner;
        if (dp::readleaguefile(league, owner.league, owner.codes).outcome !=
            dp::OpenOutcome::loaded)
            return 1;
        owner.outputFolder = folder;
        SilentReporter reporter;
        const dp::CreateResult made = dp::makeupdatefile(owner, 3, reporter);
        if (!made.status) return 1;
        // For the preview: the owner gave slot 2 another jersey, and sent his file once more
        // under team 4's name.
        std::string bytes;
        if (!dp::io::readwholefile(made.path, bytes)) return 1;
        const std::uint8_t key = owner.league.team(3).keyByte;
        dp::UpdateContents contents = dp::decodeupdatefile(bytes, 3, key);
        contents.jerseys[2] = 99;
        bytes = dp::encodeupdatefile(contents, 3, key);
        if (!dp::io::writewholefile(made.path, bytes) ||
            !dp::io::writewholefile(folder + dp::updatefilename("sample", 4), bytes))
            return 1;
        changedPath = made.path;
        changedBytes = bytes;
    }

    ShotDialogs dialogs(QString::fromStdString(league), out);
    const std::string home =
        dp::io::withseparator(dp::io::folderofpath(folder.substr(0, folder.size() - 1)));
    dp::FrmMain window(dialogs, dp::ProgramPlaces{home, data + "depthpost.ini", data, false});
    window.show();
    QApplication::processEvents();
    window.findChild<QAction*>(QStringLiteral("mnuFileOpen"))->trigger();
    // The commissioner looks at team 3's file.
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    combo->setCurrentIndex(2);
    Q_EMIT combo->activated(2);
    window.findChild<QAction*>(QStringLiteral("mnu_compare"))->trigger();
    window.findChild<QAction*>(QStringLiteral("mnu_preview"))->trigger();
    // The owner of team 3 makes his file.
    window.findChild<QAction*>(QStringLiteral("mnu_depthpost"))->trigger();
    window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    window.findChild<QAction*>(QStringLiteral("mnuHelpAbout"))->trigger();
    QApplication::processEvents();
    const bool mainSaved = window.grab().save(out + QStringLiteral("/main-window.png"));
    // The owner sends his changed file again (his last one was made anew above); the commissioner
    // runs the update, then looks at the league's history.
    if (!dp::io::writewholefile(changedPath, changedBytes)) return 1;
    window.findChild<QAction*>(QStringLiteral("mnu_update"))->trigger();
    window.findChild<QAction*>(QStringLiteral("mnu_history"))->trigger();
    if (!mainSaved || dialogs.saved() != 5) {
        std::fprintf(stderr, "window_shots: could not save the screenshots in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
