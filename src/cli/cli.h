// SPDX-License-Identifier: GPL-3.0-or-later
// depthpost-cli: the jobs of the window program, headless and scriptable. Lines the window
// would append to its message list go to out, byte for byte; message boxes go to err as
// TITLE + ": " + TEXT. Exit codes: 0 done, 1 a file could not be opened, read or written,
// 2 bad usage or a rejected league file, 3 see kNotAllApplied.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dp::cli {

// kNotAllApplied: apply --strict, when a file of the league's name was not (or, in a dry run,
// would not be) applied, or none of a team of the league was found.
enum ExitCode { kDone = 0, kFileError = 1, kUsage = 2, kNotAllApplied = 3 };

// Runs one command; arguments[0] is the program name.
int runcli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// runcli, then flushes out and err: output is part of the result, so when either could not be
// written (a full disk, a closed pipe) the exit code is kFileError, with a line on err while it
// still works, whatever the command's own outcome was.
int runcliandcheckoutput(const std::vector<std::string>& arguments, std::ostream& out,
                         std::ostream& err);

}  // namespace dp::cli
