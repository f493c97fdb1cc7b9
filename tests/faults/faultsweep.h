// SPDX-License-Identifier: GPL-3.0-or-later
// Walks a road of the program through every failure point of its file operations: the road is
// run once for each N with the Nth file operation failing (io/faults.h), until a run makes
// fewer than N operations and so went through without a failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dp::test {

struct FaultRoad {
    // Puts the files as they must be before the road. Runs without the fault hook.
    std::function<void()> prepare;
    // The road itself, with one operation armed to fail.
    std::function<void()> run;
    // Checks the outcome; failed tells whether the armed operation was reached. Runs without
    // the fault hook.
    std::function<void(bool failed)> check;
    // Folders that must hold no temporary file after each run and its check.
    std::vector<std::string> folders;
};

// Runs road for N = 1, 2, ... as described above. After each run the process must hold as
// many open file descriptors as before it, and no folder of road.folders a temporary file.
// Returns the number of failure points exercised (N of the last run minus 1).
int sweep(const FaultRoad& road);

// True when folder holds a file with a temporary name (".dp-" ... ".tmp").
bool temporaryfilesleft(const std::string& folder);

}  // namespace dp::test
