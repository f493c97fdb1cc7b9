// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and league-opening figures of the window program, run on the offscreen platform:
//   window_measure empty              an empty QMainWindow: shown, then the program ends
//   window_measure frmmain            the main window as the program starts it: shown, then
//                                     the program ends
//   window_measure plain              a window of a menu, a label and a status line: shown,
//                                     then the program ends (the main window's baseline)
//   window_measure open LEAGUE [N]    opens LEAGUE (.lge) N times (default 50) through the main
//                                     window, and times the parts of the open command alone
//   window_measure league LEAGUE DIR  the main window as `depthpost LEAGUE` starts it (its
//                                     settings and backups in DIR): shown, LEAGUE opened once
//                                     it is on screen, drawn, then the program ends
//   window_measure plainleague LEAGUE the plain window: shown, both of LEAGUE's files read
//                                     once it is on screen, drawn, then the program ends
// Run the first two under /usr/bin/time -v for the start-up time and the peak memory. The
// scratch files go to QDir::tempPath() ($TMPDIR): on a memory file system the settings file's
// flushes cost next to nothing, which shows the rest of the command's cost.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "io/files.h"
#include "league/leaguefile.h"
#include "program/settings.h"
#include "shell/dialogs.h"
#include "shell/frmmain.h"
#include "shell/programicon.h"
#include "shell/programstyle.h"
#include "updates/updatefile.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every open dialog with the next of two paths; boxes are counted.
class MeasureDialogs final : public dp::Dialogs {
  public:
    std::vector<QString> files;
    std::size_t next = 0;
    int boxes = 0;

    int exec(QDialog& dialog) override {
        if (auto* open = qobject_cast<QFileDialog*>(&dialog)) {
            open->selectFile(files[next++ % files.size()]);
            return QDialog::Accepted;
        }
        if (qobject_cast<QMessageBox*>(&dialog) != nullptr) ++boxes;
        return QDialog::Accepted;
    }
};

// Notes when the team drop-down is disabled: the open command's first step after the dialog.
class DisableWatch final : public QObject {
  public:
    Clock::time_point disabled;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange &&
            !static_cast<QWidget*>(watched)->isEnabled()) {
            disabled = Clock::now();
        }
        return false;
    }
};

// The median time of runs calls of work, in microseconds.
double median(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Shows window, then ends the event loop once it is on screen.
int showandquit(QWidget& window) {
    window.show();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}

// Waits until window is on screen (exposed: under X, when the server has mapped it).
void waitshown(QWidget& window) {
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Draws window as it now is and hands it to the window system, then ends the program.
int drawandquit(QWidget& window) {
    window.repaint();
    QCoreApplication::processEvents();
    return 0;
}

int measureopen(const std::string& league, int runs) {
    QTemporaryDir scratch;
    const std::string folder = scratch.path().toStdString() + "/";
    // Two copies of the league, opened in turn, so that each open reads its file.
    std::string bytes, players;
    const std::string base = league.substr(0, league.size() - 4);
    if (!dp::io::readwholefile(league, bytes) || !dp::io::readwholefile(base + ".pyr", players)) {
        std::fprintf(stderr, "window_measure: cannot read %s\n", league.c_str());
        return 1;
    }
    MeasureDialogs dialogs;
    for (const char* name : {"one", "two"}) {
        if (!dp::io::writewholefile(folder + name + ".lge", bytes) ||
            !dp::io::writewholefile(folder + name + ".pyr", players)) {
            return 1;
        }
        dialogs.files.push_back(QString::fromStdString(folder + name + ".lge"));
    }

    dp::FrmMain window(dialogs, dp::ProgramPlaces{folder, folder + "depthpost.ini", folder});
    window.show();
    QApplication::processEvents();
    QAction* open = window.findChild<QAction*>(QStringLiteral("mnuFileOpen"));
    open->trigger();  // first opens write the settings sections
    open->trigger();
    const double windowOpen = median(runs, [&] { open->trigger(); });
    // The command from its first step after the dialog (the drop-down disabled) to its end.
    DisableWatch watch;
    window.findChild<QComboBox*>(QStringLiteral("Combo1"))->installEventFilter(&watch);
    std::vector<double> commandTimes;
    for (int i = 0; i < runs; ++i) {
        open->trigger();
        commandTimes.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - watch.disabled).count());
    }
    std::sort(commandTimes.begin(), commandTimes.end());
    const double command = commandTimes[commandTimes.size() / 2];

    dp::ProgramState state;
    const std::string one = folder + "one.lge";
    const double coreRead = median(runs, [&] {
        dp::ProgramState fresh;
        dp::readleaguefile(one, fresh.league, fresh.codes);
        state = fresh;
    });
    QComboBox combo;
    const double fill = median(runs, [&] {
        combo.clear();
        for (const std::string& name : state.league.teamList)
            combo.addItem(QString::fromLatin1(name));
    });
    dp::NullReporter reporter;
    dp::Settings settings(folder + "depthpost.ini", reporter);
    state.inputFolder = state.outputFolder = folder;
    const double restore = median(runs, [&] {
        settings.restoreleaguesettings(state, [&](int) { settings.savestate(state); });
    });
    const double scan = median(runs, [&] { dp::scanupdatefiles(state.league, state.inputFolder); });

    std::printf("teams %zu, %d runs, median microseconds:\n", state.league.teamList.size(), runs);
    std::printf("  File > Open, dialog included %8.1f\n", windowOpen);
    std::printf("  the same after the dialog    %8.1f\n", command);
    std::printf("  core read (readleaguefile)   %8.1f\n", coreRead);
    std::printf("  filling the drop-down        %8.1f\n", fill);
    std::printf("  settings restore + save      %8.1f\n", restore);
    std::printf("  update-file scan             %8.1f\n", scan);
    std::printf("boxes shown: %d\n", dialogs.boxes);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "empty") {
        QMainWindow window;
        return showandquit(window);
    }
    if (mode == "plain") {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        window.setCentralWidget(new QLabel(QStringLiteral("DepthPost")));
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        return showandquit(window);
    }
    if (mode == "frmmain") {
        // As the program starts: its style, and the places of the program as installed, where
        // the start reads and writes nothing (the settings are read when a league opens).
        dp::useprogramstyle();
        dp::ModalDialogs dialogs;
        dp::FrmMain window(dialogs, dp::ProgramPlaces::installed());
        return showandquit(window);
    }
    if (mode == "league" && argc > 3) {
        // As the program starts with a league: its style, its icon, the league opened once the
        // window is up.
        dp::useprogramstyle();
        QApplication::setWindowIcon(dp::programicon());
        dp::ModalDialogs dialogs;
        const std::string folder = std::string(argv[3]) + "/";
        dp::FrmMain window(dialogs, dp::ProgramPlaces{folder, folder + "depthpost.ini", folder});
        waitshown(window);
        window.openleaguepath(QString::fromLocal8Bit(argv[2]));
        return drawandquit(window);
    }
    if (mode == "plainleague" && argc > 2) {
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        auto* label = new QLabel(QStringLiteral("DepthPost"));
        window.setCentralWidget(label);
        window.statusBar()->showMessage(QStringLiteral("Ready"));
        waitshown(window);
        const std::string league = argv[2];
        std::string bytes, players;
        if (!dp::io::readwholefile(league, bytes) ||
            !dp::io::readwholefile(league.substr(0, league.size() - 4) + ".pyr", players)) {
            return 1;
        }
        label->setText(QString::number(bytes.size() + players.size()));
        return drawandquit(window);
    }
    if (mode == "open" && argc > 2) return measureopen(argv[2], argc > 3 ? std::atoi(argv[3]) : 50);
    std::fprintf(stderr,
                 "usage: window_measure empty | plain | frmmain | open LEAGUE [N] | league LEAGUE "
                 "DIR | plainleague LEAGUE\n");
    return 2;
}
