// SPDX-License-Identifier: GPL-3.0-or-later
// What the window (and depthpost-cli with it) says about an update run beyond the run's own
// lines: the line for an input folder that holds no update file of the league, the preview's
// lines in a commissioner's words (the dry run's lines and boxes in the order they came, "would
// be updated" for what the dry run calls updated, the boxes folded in as lines, players' names
// beside their ids, ids the player file does not hold marked as such, the files passed over
// named, the teams that sent no file and one line of counts), and the line of an undo.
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

// A dry run of the update run that keeps its lines and boxes, as the preview shows them.
struct PreviewRun {
    ApplyResult result;
    std::vector<RunRecorder::Event> events;  // the dry run's lines and boxes, in order
    // The run looked at the input folder's files; when it did not (the league file or the
    // folder could not be read), its boxes say why and there are no preview lines.
    bool looked() const { return result.status || !result.files.empty(); }
};
// The dry run over the files as they are now, or over filesNow (see dryrunupdatefiles).
PreviewRun previewrun(ProgramState& state, GameFileBytes* filesNow = nullptr);

// The preview's lines for a run that looked (see the top of this file).
std::vector<std::string> previewlines(const ProgramState& state, const PreviewRun& run,
                                      PlayerNames& names);

// A file's reasons (its lines) as the preview words them: "would be updated", "would not be
// updated".
std::vector<std::string> previewreasons(const FileReport& file);

// The change line "  slot S: ..." with the players' names after their ids, an empty slot's id
// 0 as such, and an id the player file does not hold marked so.
std::string namedchangeline(const SlotChange& change, PlayerNames& names);

// The message-list line of an undo that put both game files back: "SPRING undone: ...".
std::string undoneline(const UndoTarget& target);

}  // namespace dp
