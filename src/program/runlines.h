// SPDX-License-Identifier: GPL-3.0-or-later
// What the window (and depthpost-cli with it) says about an update run beyond the run's own
// lines: the line for an input folder that holds no update file of the league, the preview's
// lines in a commissioner's words (the dry run's lines and boxes in the order they came, "would
// be updated" or "would not be updated" as each file's outcome is, the boxes folded in as lines,
// players' names
// beside their ids, ids the player file does not hold marked as such, the files passed over
// named, the teams that sent no file and one line of counts), the counts themselves, and the
// line of an undo.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program/playernames.h"
#include "updates/applyupdates.h"
#include "updates/programstate.h"
#include "updates/reporter.h"
#include "updates/undorun.h"

namespace dp {

// "No DepthPost files of the league SPRING (spring.D01, spring.D02, ...) are in FOLDER." when the
// run found no update file of a team of the league in the input folder, else nothing.
std::optional<std::string> nofilesline(const ProgramState& state, const ApplyResult& result);
// That line, for a caller that found no such file itself.
std::string nofilesline(const ProgramState& state);

// The teams whose files a week's status looks for: those the league declares and its team list
// names, 1 up to this number.
int statusteamcount(const LeagueModel& league);
// Team t's name as the status lists show it: without the blanks (or, for a team the team list
// does not name, the zero bytes) that pad it.
std::string statusteamname(const LeagueModel& league, int t);

// How a run's files and the league's teams came out.
struct RunCounts {
    int files = 0;       // update files of the league's name that the run listed
    int updated = 0;     // applied (or, in a dry run, would be)
    int refused = 0;     // refused: not an update file, or players that differ
    int skipped = 0;     // of a team of the league, but not applied for another reason
    int passedOver = 0;  // of a number that is no team of the league
    int teams = 0;       // the teams of the week's status (statusteamcount)
    int noFile = 0;      // of those, the teams that sent no file
};
RunCounts runcounts(const LeagueModel& league, const ApplyResult& result);

// The teams of the week's status that have no file among result's, in ascending order.
std::vector<int> teamswithoutfile(const LeagueModel& league, const ApplyResult& result);

// A dry run of the update run as the preview shows it. Its lines are made, once the run is done,
// from the files' reports, in the order of the run's own lines: each file's reasons as the
// preview words them (previewreasons) and, under a file it would apply, its changes with the
// players' names beside their ids; a box is folded in as a line of its own where it came among
// the run's lines, beginning with two blanks; after them come the files passed over, the teams
// that sent no file and the counts (or the line for an input folder without update files).
class PreviewRun final : private Reporter {
  public:
    // lines: where the preview's lines go. faults: where the run's boxes with the warning icon
    // go as well, each after the line it stands for (nullptr: nowhere). All must outlive this.
    PreviewRun(ProgramState& state, Reporter& lines, Reporter* faults = nullptr);

    // The dry run over the files as they are now, or over filesNow (see dryrunupdatefiles).
    // Returns whether the run looked at the input folder's files: when it did not (the league
    // file or the folder could not be read), no line went to lines, and boxes() say why.
    bool run(GameFileBytes* filesNow = nullptr);

    ApplyResult& result() { return result_; }
    // The run's boxes, in order.
    const std::vector<RunRecorder::Event>& boxes() const { return boxes_; }

  private:
    // The run's lines are only counted (the reports hold them), its boxes kept with the number
    // of lines that came before each.
    void addline(const std::string& line) override;
    void messagebox(const std::string& title, const std::string& text, BoxIcon icon) override;
    // Passes on the preview's lines and the boxes among them, as above.
    void passon();
    // A box of the run: folded in as a line, and passed on to faults with the warning icon.
    void addbox(const RunRecorder::Event& box);
    // Passes on the folded boxes that wait for the run's next line.
    void passwaiting();
    // line, a change line "  slot S: player ...", with the players' names after their ids.
    void addnamedchange(const std::string& line);

    ProgramState& state_;
    Reporter& lines_;
    Reporter* faults_;
    PlayerNames names_;
    ApplyResult result_;
    std::vector<RunRecorder::Event> boxes_;
    std::vector<std::size_t> linesBeforeBox_;  // for each of boxes_
    std::size_t runLines_ = 0;
    std::vector<std::string> waiting_;
    std::string named_;  // the line being named, kept for its room
};

// A file's reasons (its lines) as the preview words them: the line that the run gives a file of
// a team of the league for its outcome, "TEAM succesfully updated!" or "TEAM was not updated!",
// becomes "TEAM would be updated." or "TEAM would not be updated." as the file's outcome is.
std::vector<std::string> previewreasons(const FileReport& file);

// The message-list line of an undo that put both game files back: "SPRING undone: ...".
std::string undoneline(const UndoTarget& target);
// The box after an undo of target that kept the files it replaced (kept): "The league was
// undone. The files it replaced are kept as LEAGUE and PLAYER."; "The league was put back. ..."
// for a run of the history.
std::string keptfilestext(const UndoTarget& target, const KeptPair& kept);

}  // namespace dp
