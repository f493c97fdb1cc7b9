// SPDX-License-Identifier: GPL-3.0-or-later
// The update file viewer over arbitrary file bytes and arbitrary team numbers. Byte 0 is the
// team number as a signed byte, byte 1 bit 0 the league variant (fuzzleague.h); the rest is the
// file, written as the team's update file in the input folder (for a team number outside 1..30,
// as team 1's). A listed file must give at most 63 lines of 46 characters in fixed columns,
// their slot groups in slot order; a refused one a message box and no lines.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzzleague.h"
#include "io/files.h"
#include "updates/updatefile.h"
#include "updates/viewer.h"

namespace {

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_viewer: %s\n", what);
    std::abort();
}

class CountingReporter : public dp::Reporter {
  public:
    void addline(const std::string&) override { ++lines; }
    void messagebox(const std::string&, const std::string& text, dp::BoxIcon) override {
        check(!text.empty(), "an empty message box");
        ++boxes;
    }
    int lines = 0;
    int boxes = 0;
};

const dp::ProgramState& league(int variant) {
    static std::array<std::unique_ptr<dp::ProgramState>, dp::fuzz::kVariants> states;
    auto& state = states[static_cast<std::size_t>(variant)];
    if (!state) {
        state = std::make_unique<dp::ProgramState>();
        dp::fuzz::loadleague(dp::fuzz::buildleague(variant),
                             dp::fuzz::scratchfolder() + "v" + std::to_string(variant) + "/",
                             *state);
    }
    return *state;
}

int group(const std::string& tail) {
    if (tail == " A") return 0;
    if (tail == " O") return 1;
    if (tail == " I") return 2;
    check(tail == "IR", "a line ends in no slot group");
    return 3;
}

void checkline(const std::string& line) {
    check(line.size() == dp::kViewerLineWidth, "a line is not 46 characters wide");
    // Columns 1-9: the id's digits, then blanks.
    std::size_t digits = 0;
    while (digits < 9 && line[digits] >= '0' && line[digits] <= '9') ++digits;
    check(digits >= 1 && digits <= 5, "the id column holds no id");
    check(std::stoul(line.substr(0, digits)) <= 65535, "the id is larger than 16 bits");
    check(line.find_first_not_of(' ', digits) >= 9, "the id column runs into the name");
    // Columns 38-40: a blank, then the jersey's digits right-aligned.
    const std::string jersey = line.substr(37, 3);
    check(jersey[0] == ' ' && jersey[2] >= '0' && jersey[2] <= '9', "a broken jersey column");
    check(line[43] == ' ', "column 44 is not blank");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int t = static_cast<std::int8_t>(data[0]);
    const dp::ProgramState& state = league(data[1] & 1);
    const std::string path =
        state.inputFolder + dp::updatefilename(state.league.leagueName, t >= 1 && t <= 30 ? t : 1);
    const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    check(static_cast<bool>(dp::io::writewholefile(path, bytes)), "cannot write the update file");

    CountingReporter reporter;
    const dp::ViewResult result = dp::viewerlines(state, t, reporter);
    check(reporter.lines == 0, "the viewer added a line to the message list");
    const bool listable = t >= 1 && t <= 30 && bytes.size() >= dp::kUpdateFileBytes;
    check(static_cast<bool>(result.status) == listable, "a file listed or refused wrongly");
    if (!result.status) {
        check(reporter.boxes == 1 && result.lines.empty(), "a refusal without one box");
        return 0;
    }
    check(reporter.boxes == 0, "a box for a listed file");
    check(result.lines.size() <= dp::kSlots, "more lines than slots");
    int last = 0;
    for (const std::string& line : result.lines) {
        checkline(line);
        const int g = group(line.substr(44));
        check(g >= last, "slot groups out of slot order");
        last = g;
    }
    std::string reread;
    check(dp::io::readwholefile(path, reread) && reread == bytes, "the viewer wrote");
    return 0;
}
