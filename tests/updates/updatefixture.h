// A commissioner's (or owner's) league in a scratch folder, loaded into a ProgramState the way
// the window loads it, with folders for update files, output and backups, and a reporter that
// records what the procedures tell the user.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "updates/programstate.h"
#include "updates/reporter.h"
#include "updates/updatefile.h"

namespace dp::test {

class RecordingReporter : public Reporter {
  public:
    void addline(const std::string& line) override { lines.push_back(line); }
    void messagebox(const std::string& title, const std::string& text, BoxIcon) override {
        boxes.push_back(title + ": " + text);
    }
    void clear() {
        lines.clear();
        boxes.clear();
    }

    std::vector<std::string> lines;
    std::vector<std::string> boxes;  // "TITLE: TEXT"
};

class UpdateFixture : public ::testing::Test {
  protected:
    UpdateFixture();

    // Writes league as scratch/league/NAME.lge and .pyr and opens it into state; the input
    // folder is scratch/in/, the output folder scratch/out/, the backups go to scratch/backup/.
    void load(const TestLeague& league, const std::string& name = "spring");

    const std::string& leaguepath() const { return state->league.leagueFilePath; }
    const std::string& playerpath() const { return state->league.playerFilePath; }
    std::string leaguebytes() const { return readfile(leaguepath()); }
    std::string playerbytes() const { return readfile(playerpath()); }

    // Team t's roster as the model holds it (jerseys from the league file), ready to change.
    UpdateContents contentsof(int t) const;
    // Writes contents as team t's update file under fileName (default: updatefilename) in the
    // input folder, scrambled with the loaded league's key for t (or key).
    std::string writeupdate(int t, const UpdateContents& contents, std::string fileName = {});
    std::string writeupdate(int t, const UpdateContents& contents, std::uint8_t key);

    ScratchFolder scratch;
    std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
    RecordingReporter reporter;
    std::string leaguefolder;
    std::string backupfolder;
};

// The 1-based positions at which two equally long byte strings differ.
std::vector<std::int64_t> changedpositions(const std::string& before, const std::string& after);

}  // namespace dp::test
