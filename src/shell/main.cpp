// The window program: start-up wires the main window to the installed program's places and to
// modal dialogs. The program takes no arguments of its own; Qt's own (-platform, ...) work.
#include <QApplication>

#include "shell/dialogs.h"
#include "shell/frmmain.h"
#include "shell/programicon.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DepthPost"));
    QApplication::setWindowIcon(dp::programicon());

    dp::ModalDialogs dialogs;
    dp::FrmMain window(dialogs, dp::ProgramPlaces::installed());
    window.show();
    return QApplication::exec();
}
