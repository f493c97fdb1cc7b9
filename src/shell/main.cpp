// SPDX-License-Identifier: GPL-3.0-or-later
// The window program: start-up wires the main window to the installed program's places and to
// modal dialogs. depthpost [LEAGUE]: a league file given opens as File > Open League File
// opens it (a file manager passes the file it opens this way); --help and --version print
// and end before any window or display is needed. Qt's own options (-platform, ...) work.
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <string>

#include "program/version.h"
#include "shell/arguments.h"
#include "shell/dialogs.h"
#include "shell/frmmain.h"
#include "shell/programicon.h"
#include "shell/programstyle.h"

#ifdef _WIN32
#include <windows.h>

namespace {

// The window program has no console of its own on Windows. What it prints (--help, --version,
// a bad argument) goes where its output was sent, or else to the console of the command prompt
// that started it, when there is one.
void outputtoparentconsole() {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && ::GetFileType(out) != FILE_TYPE_UNKNOWN) {
        return;
    }
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        (void)std::freopen("CONOUT$", "w", stdout);
        (void)std::freopen("CONOUT$", "w", stderr);
    }
}

}  // namespace
#else
namespace {
void outputtoparentconsole() {}
}  // namespace
#endif

int main(int argc, char* argv[]) {
    const dp::EarlyAnswer answer = dp::earlyanswer(argc, argv);
    if (answer != dp::EarlyAnswer::none) outputtoparentconsole();
    switch (answer) {
        case dp::EarlyAnswer::help:
            std::fputs(dp::kWindowProgramUsage, stdout);
            return 0;
        case dp::EarlyAnswer::version:
            std::printf("depthpost %s\n", dp::kVersionNumber);
            return 0;
        case dp::EarlyAnswer::none:
            break;
    }
#ifdef _WIN32
    // A drive without its medium (an empty card reader, a stick pulled out) is an error that
    // the program reports, not a box of the system's that waits for a click.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
#endif
    QApplication app(argc, argv);
    dp::useprogramstyle();
    QApplication::setApplicationName(QStringLiteral("DepthPost"));
    QApplication::setApplicationVersion(QString::fromLatin1(dp::kVersionNumber));
    // Lets desktops match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("depthpost"));
    QApplication::setWindowIcon(dp::programicon());

    QString league;
    std::string error;
    if (!dp::leagueargument(QApplication::arguments(), league, error)) {
        outputtoparentconsole();
        std::fprintf(stderr, "depthpost: %s\n%s", error.c_str(), dp::kWindowProgramUsage);
        return 2;
    }

    dp::ModalDialogs dialogs;
    dp::FrmMain window(dialogs, dp::ProgramPlaces::installed());
    window.show();
    if (!league.isEmpty()) {
        // Once the window is up, so that the open's boxes have it as their parent. Absolute:
        // opening a league moves the current folder to the league's.
        const QString path = QFileInfo(league).absoluteFilePath();
        QTimer::singleShot(0, &window, [&window, path] { window.openleaguepath(path); });
    }
    return QApplication::exec();
}
