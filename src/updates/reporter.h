// SPDX-License-Identifier: GPL-3.0-or-later
// The two channels through which commands tell the user what happened: lines appended to
// the message list, and modal message boxes that wait for OK. The window program shows
// them in List1 and QMessageBox, the command-line program prints them, tests record them. They
// live here, below src/program, because the procedures of this layer report through them
// (docs/architecture.md).
#pragma once

#include <string>
#include <vector>

#include "io/status.h"

namespace dp {

enum class BoxIcon { none, warning };

// The title of message boxes that have no title of their own: the program's title.
inline constexpr const char* kProgramTitle = "DepthPost";

class Reporter {
  public:
    virtual ~Reporter() = default;
    // Appends one line (bytes, one byte per character) to the message list.
    virtual void addline(const std::string& line) = 0;
    // Shows a message box with an OK button and returns when it has been answered.
    virtual void messagebox(const std::string& title, const std::string& text, BoxIcon icon) = 0;
};

// How a fault is reported: the procedure that a menu item or a command runs tells the user of
// its own faults, through this, and returns the Status it gives; everything below it only
// returns a Status. A fault is the program's box with the warning icon, whatever its cause.
inline Status reportfault(Reporter& reporter, const std::string& message) {
    reporter.messagebox(kProgramTitle, message, BoxIcon::warning);
    return Status::error(message);
}

// Tells nothing: for a caller that learns the outcome from the returned value alone (tests,
// fuzzers, benchmarks, a league opened only to be measured).
class NullReporter final : public Reporter {
  public:
    void addline(const std::string&) override {}
    void messagebox(const std::string&, const std::string&, BoxIcon) override {}
};

// Keeps the lines apart, in lines, and passes the boxes on to another reporter: for a run whose
// lines go elsewhere than the message list (a preview window, a JSON document).
class LinesApartReporter : public Reporter {
  public:
    explicit LinesApartReporter(Reporter& boxes) : boxes_(boxes) {}
    void addline(const std::string& line) override { lines.push_back(line); }
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override {
        boxes_.messagebox(title, text, icon);
    }

    std::vector<std::string> lines;

  private:
    Reporter& boxes_;
};

// Keeps a run's lines and boxes in the order they came, to be passed on later (a run that
// writes holds them until its writes have reached the files) or looked at (the preview).
class RunRecorder : public Reporter {
  public:
    struct Event {
        bool box = false;
        std::string title;  // of a box
        std::string text;
        BoxIcon icon = BoxIcon::none;
    };
    void addline(const std::string& line) override { events.push_back({false, {}, line, {}}); }
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override {
        events.push_back({true, title, text, icon});
    }
    // Passes every line and box on to reporter, in order.
    void passon(Reporter& reporter) const {
        for (const Event& event : events) {
            if (event.box) {
                reporter.messagebox(event.title, event.text, event.icon);
            } else {
                reporter.addline(event.text);
            }
        }
    }

    std::vector<Event> events;
};

}  // namespace dp
