// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line program's Reporter: message-list lines on out, boxes on err.
#pragma once

#include <ostream>
#include <string>

#include "updates/reporter.h"

namespace dp::cli {

class CliReporter : public Reporter {
  public:
    // flushedEach: every line reaches out at once (a run that is cut off has said how far it
    // got). buffered: the lines are kept and written in one go by flush(), the destructor, or a
    // box (so that lines and boxes keep their order on a terminal that shows both).
    enum class Lines { flushedEach, buffered };
    CliReporter(std::ostream& out, std::ostream& err, Lines lines = Lines::flushedEach)
        : out_(out), err_(err), buffered_(lines == Lines::buffered) {}
    CliReporter(const CliReporter&) = delete;
    CliReporter& operator=(const CliReporter&) = delete;
    ~CliReporter() override { flush(); }
    void addline(const std::string& line) override;
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override;
    // Writes the kept lines to out and flushes it.
    void flush();

  private:
    std::ostream& out_;
    std::ostream& err_;
    const bool buffered_;
    std::string kept_;
};

}  // namespace dp::cli
