// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <csignal>
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
#ifdef SIGPIPE
    // A reader that goes away (depthpost-cli apply ... | head -1) must not cut a run off in the
    // middle: the writes to the closed pipe fail instead, the run goes to its end, and the exit
    // code says that its output was lost.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    QCoreApplication app(argc, argv);
    std::vector<std::string> arguments(argv, argv + argc);
    return dp::cli::runcliandcheckoutput(arguments, std::cout, std::cerr);
}
