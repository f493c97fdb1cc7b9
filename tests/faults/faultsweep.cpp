// SPDX-License-Identifier: GPL-3.0-or-later
#include "faults/faultsweep.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "io/faults.h"
#include "support/scratch.h"

namespace dp::test {

bool temporaryfilesleft(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".dp-") != std::string::npos && name.ends_with(".tmp")) return true;
    }
    return false;
}

int sweep(const FaultRoad& road) {
    // Taken once before the first run, so each run is measured against the same count and slow
    // leaks cannot shift the baseline.
    const int descriptors = openfiledescriptors();
    for (int n = 1;; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n) + " fails");
        road.prepare();
        io::faults::arm(n);
        road.run();
        // Reaching n means the armed operation was met. A road that makes 5 operations unhindered
        // fails in runs 1 to 5, passes in run 6 and returns 5. A fatal failure in check ends the
        // sweep early.
        const bool failed = io::faults::count() >= n;
        io::faults::disarm();
        EXPECT_EQ(openfiledescriptors(), descriptors) << "a file was left open";
        road.check(failed);
        for (const std::string& folder : road.folders) {
            EXPECT_FALSE(temporaryfilesleft(folder)) << folder;
        }
        if (!failed || ::testing::Test::HasFatalFailure()) return n - 1;
    }
}

}  // namespace dp::test
