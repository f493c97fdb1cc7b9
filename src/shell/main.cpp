// The window program: start-up wires the main window to the installed program's places and to
// modal dialogs. The program takes no arguments that change what it does: --version prints the
// version and ends, everything else is ignored; Qt's own (-platform, ...) work.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "program/version.h"
#include "shell/dialogs.h"
#include "shell/frmmain.h"
#include "shell/programicon.h"

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("depthpost %s\n", dp::kVersionNumber);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DepthPost"));
    QApplication::setApplicationVersion(QString::fromLatin1(dp::kVersionNumber));
    // Lets desktops match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("depthpost"));
    QApplication::setWindowIcon(dp::programicon());

    dp::ModalDialogs dialogs;
    dp::FrmMain window(dialogs, dp::ProgramPlaces::installed());
    window.show();
    return QApplication::exec();
}
