// SPDX-License-Identifier: GPL-3.0-or-later
// A reporter for tests that records what a procedure tells the user (NullReporter, in
// updates/reporter.h, tells nothing).
#pragma once

#include <string>
#include <vector>

#include "updates/reporter.h"

namespace dp::test {

class RecordingReporter : public Reporter {
  public:
    void addline(const std::string& line) override { lines.push_back(line); }
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override {
        boxes.push_back(title + ": " + text);
        icons.push_back(icon);
    }
    void clear() {
        lines.clear();
        boxes.clear();
        icons.clear();
    }

    std::vector<std::string> lines;
    std::vector<std::string> boxes;  // "TITLE: TEXT"
    std::vector<BoxIcon> icons;      // each box's icon
};

}  // namespace dp::test
