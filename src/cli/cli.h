// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli: the jobs of the window program, headless and scriptable. Lines the window
// would append to its message list go to out, byte for byte; message boxes go to err as
// TITLE + ": " + TEXT. The exit codes are described once, in exitcodes().
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace dp::cli {

enum ExitCode { kDone = 0, kFileError = 1, kUsage = 2, kNotAllApplied = 3 };

// What each exit code means, the one description of them: --help says brief, the manual page's
// EXIT STATUS section roff (made from this table at build time, see manualpage.h).
struct ExitCodeMeaning {
    ExitCode code;
    const char* brief;
    const char* roff;
};
std::span<const ExitCodeMeaning> exitcodes();

// Runs one command; arguments[0] is the program name.
int runcli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// runcli, then flushes out and err: output is part of the result, so when either could not be
// written (a full disk, a closed pipe) the exit code is kFileError, with a line on err while it
// still works, whatever the command's own outcome was.
int runcliandcheckoutput(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err);

}  // namespace dp::cli
