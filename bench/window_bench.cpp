// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's message list as it grows, on the offscreen platform: a line added and shown
// (the list laid out, scrolled and drawn: the events after the line are handled), and a league
// opened (its one line with it), each with 10, 1,000 and 10,000 lines already in the list. The
// line added in each run is taken away again, untimed, so that every run starts from as many.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "benchleague.h"
#include "io/files.h"
#include "shell/dialogs.h"
#include "shell/frmmain.h"
#include "shell/messagelist.h"

namespace {

// Accepts every dialog; the window's boxes need no answer here.
class AcceptingDialogs final : public dp::Dialogs {
  public:
    int exec(QDialog&) override { return QDialog::Accepted; }
};

// The main window, shown, with a scratch folder for its settings and two copies of the
// benchmark league (opened in turn, so that each open reads its files).
struct Window {
    QTemporaryDir scratch;
    std::string folder = scratch.path().toStdString() + "/";
    AcceptingDialogs dialogs;
    std::unique_ptr<dp::FrmMain> frame;
    dp::MessageList* list = nullptr;
    QString leagues[2];

    Window() {
        const auto& league = dp::bench::benchleague();
        std::string bytes, players;
        if (!dp::io::readwholefile(league.leaguePath, bytes) ||
            !dp::io::readwholefile(league.playerPath, players)) {
            std::abort();
        }
        int i = 0;
        for (const char* name : {"one", "two"}) {
            if (!dp::io::writewholefile(folder + name + ".lge", bytes) ||
                !dp::io::writewholefile(folder + name + ".pyr", players)) {
                std::abort();
            }
            leagues[i++] = QString::fromStdString(folder + name + ".lge");
        }
        frame = std::make_unique<dp::FrmMain>(
            dialogs, dp::ProgramPlaces{folder, folder + "depthpost.ini", folder});
        frame->show();
        list = frame->findChild<dp::MessageList*>(QStringLiteral("List1"));
        if (list == nullptr) std::abort();
        // The first opens write the leagues' settings sections.
        frame->openleaguepath(leagues[0]);
        frame->openleaguepath(leagues[1]);
        QApplication::processEvents();
    }

    // lines lines in the list, laid out and drawn.
    void fill(int lines) {
        list->clear();
        for (int i = 0; i < lines; ++i) {
            list->appendline(QStringLiteral("Team %1 succesfully updated!").arg(i % 30 + 1));
        }
        QApplication::processEvents();
    }

    // Takes the lines after the first lines away, and lets the list settle.
    void trim(int lines) {
        while (list->count() > lines) delete list->takeItem(list->count() - 1);
        QApplication::processEvents();
    }
};

// Made at the first benchmark, gone before the application (main resets it).
std::unique_ptr<Window> theWindow;

Window& window() {
    if (!theWindow) theWindow = std::make_unique<Window>();
    return *theWindow;
}

void BM_AddLineToMessageList(benchmark::State& state) {
    Window& w = window();
    const int lines = static_cast<int>(state.range(0));
    w.fill(lines);
    for (auto _ : state) {
        w.list->appendline(QStringLiteral("Team 7 succesfully updated!"));
        QApplication::processEvents();
        state.PauseTiming();
        w.trim(lines);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddLineToMessageList)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_OpenLeagueWithLines(benchmark::State& state) {
    Window& w = window();
    const int lines = static_cast<int>(state.range(0));
    w.fill(lines);
    int next = 0;
    for (auto _ : state) {
        w.frame->openleaguepath(w.leagues[next]);
        QApplication::processEvents();
        state.PauseTiming();
        next = 1 - next;
        w.trim(lines);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLeagueWithLines)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theWindow.reset();
    return 0;
}
