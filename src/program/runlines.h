// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says about an update run beyond the run's own lines: the line for an input
// folder that holds no update file of the league, and the preview's lines in a commissioner's
// words (the dry run's lines and boxes in the order they came, "would be updated" for what the
// dry run calls updated, the boxes folded in as lines, the files passed over named, and ids
// the player file does not hold marked as such).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "updates/applyupdates.h"
#include "updates/programstate.h"
#include "updates/reporter.h"

namespace dp {

// "No DepthPost files of the league SPRING (spring.D01, spring.D02, ...) are in FOLDER." when the
// run found no update file of a team of the league in the input folder, else nothing.
std::optional<std::string> nofilesline(const ProgramState& state, const ApplyResult& result);

// The preview's lines for a dry run that looked at the input folder (see the top of this
// file). playerBytes: the player file as the run read it, to tell which ids it holds (empty: none
// is marked).
std::vector<std::string> previewlines(const ProgramState& state, const ApplyResult& result,
                                      const std::vector<RunRecorder::Event>& events,
                                      std::string_view playerBytes);

}  // namespace dp
