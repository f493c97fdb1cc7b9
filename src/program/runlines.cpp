// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/runlines.h"

#include <algorithm>
#include <map>

#include "io/text.h"
#include "league/playerfile.h"
#include "updates/updatefile.h"

namespace dp {
namespace {

// A box's text as one line of the list: its line breaks become blanks.
std::string asline(const std::string& text) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
    return line;
}

}  // namespace

std::optional<std::string> nofilesline(const ProgramState& state, const ApplyResult& result) {
    const bool any = std::any_of(result.files.begin(), result.files.end(),
                                 [](const FileReport& file) { return file.teamName.has_value(); });
    if (any) return std::nullopt;
    const LeagueModel& league = state.league;
    return "No DepthPost files of the league " + io::asciiuppercase(league.leagueName) + " (" +
           updatefilename(league.leagueName, 1) + ", " + updatefilename(league.leagueName, 2) +
           ", ...) are in " + state.inputFolder + ".";
}

std::vector<std::string> previewlines(const ProgramState& state, const ApplyResult& result,
                                      const std::vector<RunRecorder::Event>& events,
                                      std::string_view playerBytes) {
    // The dry run's lines that read as if the run had happened, and its change lines that name
    // a player the player file does not hold, with what the preview says instead.
    std::map<std::string, std::string> reworded;
    for (const FileReport& file : result.files) {
        if (!file.teamName) continue;
        reworded[*file.teamName + " succesfully updated!"] = *file.teamName + " would be updated.";
        reworded[*file.teamName + " was not updated!"] = *file.teamName + " would not be updated.";
        for (const SlotChange& change : file.changes) {
            // Without the player file's bytes nothing is known of it.
            if (change.kind != ChangeKind::player || playerBytes.empty()) continue;
            const auto id = static_cast<std::uint16_t>(change.toNumber);
            if (!playernameblock(playerBytes, id, state.league.profile.recordSize).empty())
                continue;
            reworded[changeline(change)] =
                changeline(change) + " (no such player in the player file)";
        }
    }
    std::vector<std::string> lines;
    for (const RunRecorder::Event& event : events) {
        if (event.box) {
            lines.push_back("  " + asline(event.text));
            continue;
        }
        const auto it = reworded.find(event.text);
        lines.push_back(it != reworded.end() ? it->second : event.text);
    }
    for (const FileReport& file : result.files) {
        if (file.teamName) continue;
        lines.push_back(file.file +
                        " would be passed over: the league has no team of that number.");
    }
    if (std::optional<std::string> none = nofilesline(state, result)) lines.push_back(*none);
    return lines;
}

}  // namespace dp
