// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli's start: the arguments as UTF-8 (on Windows from the wide command line), a closed
// output pipe that does not cut a run off, the user's locale for the system's messages (Linux) or
// the console given text (Windows), then the command (cli.h).
#include <clocale>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/consolestream.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

// The arguments as UTF-8, from the wide command line: argv holds them in the ANSI code page,
// which cannot hold most names (a 'cafe' with an accent became 'caf?').
std::vector<std::string> utf8arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return arguments;
    for (int i = 0; i < count; ++i) {
        const int length =
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        if (length > 0) {
            ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, argument.data(), length, nullptr,
                                  nullptr);
        }
        argument.resize(argument.size() - 1);  // the terminating zero
        arguments.push_back(std::move(argument));
    }
    ::LocalFree(wide);
    return arguments;
}

}  // namespace
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef SIGPIPE
    // A reader that goes away (depthpost-cli apply ... | head -1) must not cut a run off in the
    // middle: the writes to the closed pipe fail instead, the run goes to its end, and the exit
    // code says that its output was lost.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
    // A drive without its medium (an empty card reader, a stick pulled out) is an error that
    // the program reports, not a box of the system's that waits for a click.
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
    std::vector<std::string> arguments = utf8arguments();
    // The output is UTF-8 (names and paths as the program keeps them): a console is given it
    // as the text it is (ConsoleStream), a file or a pipe the bytes. Error lines come after the
    // output before them, as they do through std::cerr alone.
    dp::cli::ConsoleStream outconsole(::GetStdHandle(STD_OUTPUT_HANDLE));
    dp::cli::ConsoleStream errconsole(::GetStdHandle(STD_ERROR_HANDLE));
    std::ostream outstream(&outconsole);
    std::ostream errstream(&errconsole);
    std::ostream& out = outconsole.console() ? outstream : std::cout;
    std::ostream& err = errconsole.console() ? errstream : std::cerr;
    err.tie(&out);
    err.setf(std::ios::unitbuf);
    return dp::cli::runcliandcheckoutput(arguments, out, err);
#else
    // The user's language for the system's messages, in the user's character set: only these
    // two parts of the locale, since loading every part of it took a sixth of a short
    // command's time.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    std::vector<std::string> arguments(argv, argv + argc);
    return dp::cli::runcliandcheckoutput(arguments, std::cout, std::cerr);
#endif
}
