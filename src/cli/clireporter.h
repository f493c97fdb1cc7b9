// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line program's Reporter: message-list lines on out, boxes on err.
#pragma once

#include <ostream>

#include "updates/reporter.h"

namespace dp::cli {

class CliReporter : public Reporter {
  public:
    CliReporter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    void addline(const std::string& line) override;
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override;

  private:
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace dp::cli
