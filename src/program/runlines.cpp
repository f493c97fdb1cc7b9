// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/runlines.h"

#include <algorithm>
#include <map>
#include <utility>

#include "io/text.h"
#include "league/leaguefile.h"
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

// "1 file", "2 files".
std::string counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Whether the run listed a file of a team of the league.
bool anyteamfile(const ApplyResult& result) {
    return std::any_of(result.files.begin(), result.files.end(),
                       [](const FileReport& file) { return file.teamName.has_value(); });
}

// Player id as a change line names him: the id, then his name, or what is known of him.
std::string namedid(std::uint16_t id, PlayerNames& names) {
    std::string shown = std::to_string(id);
    if (id == 0) return shown + " (empty slot)";
    if (const std::optional<std::string> name = names.name(id)) return shown + " (" + *name + ")";
    if (names.notinplayerfile(id)) return shown + " (no such player in the player file)";
    return shown;
}

// The rewording of a file's two lines that read as if the run had happened.
std::map<std::string, std::string> rewordings(const FileReport& file) {
    if (!file.teamName) return {};
    return {{*file.teamName + " succesfully updated!", *file.teamName + " would be updated."},
            {*file.teamName + " was not updated!", *file.teamName + " would not be updated."}};
}

}  // namespace

std::optional<std::string> nofilesline(const ProgramState& state, const ApplyResult& result) {
    if (anyteamfile(result)) return std::nullopt;
    return nofilesline(state);
}

std::string nofilesline(const ProgramState& state) {
    const LeagueModel& league = state.league;
    return "No DepthPost files of the league " + io::asciiuppercase(league.leagueName) + " (" +
           updatefilename(league.leagueName, 1) + ", " + updatefilename(league.leagueName, 2) +
           ", ...) are in " + state.inputFolder + ".";
}

int statusteamcount(const LeagueModel& league) {
    return std::min(declaredteamcount(league), selectableteamcount(league));
}

std::string statusteamname(const LeagueModel& league, int t) {
    return io::withoutpadding(league.team(t).teamName);
}

std::vector<int> teamswithoutfile(const LeagueModel& league, const ApplyResult& result) {
    std::vector<bool> sent(kMaxTeams + 1, false);
    for (const FileReport& file : result.files) {
        if (file.teamName) sent[static_cast<std::size_t>(file.team)] = true;
    }
    std::vector<int> none;
    for (int t = 1; t <= statusteamcount(league); ++t) {
        if (!sent[static_cast<std::size_t>(t)]) none.push_back(t);
    }
    return none;
}

RunCounts runcounts(const LeagueModel& league, const ApplyResult& result) {
    RunCounts counts;
    counts.files = static_cast<int>(result.files.size());
    for (const FileReport& file : result.files) {
        if (!file.teamName) {
            ++counts.passedOver;
        } else if (file.outcome == FileOutcome::applied) {
            ++counts.updated;
        } else if (file.outcome == FileOutcome::refused) {
            ++counts.refused;
        } else {
            ++counts.skipped;
        }
    }
    counts.teams = statusteamcount(league);
    counts.noFile = static_cast<int>(teamswithoutfile(league, result).size());
    return counts;
}

PreviewRun previewrun(ProgramState& state, GameFileBytes* filesNow) {
    PreviewRun run;
    RunRecorder recorder;
    run.result = filesNow != nullptr ? dryrunupdatefiles(state, recorder, std::move(*filesNow))
                                     : applyupdatefiles(state, recorder, ApplyMode::dryRun);
    run.events = std::move(recorder.events);
    return run;
}

std::string namedchangeline(const SlotChange& change, PlayerNames& names) {
    const std::string slot = "  slot " + std::to_string(change.slot) + ": ";
    switch (change.kind) {
        case ChangeKind::player:
            return slot + "player " +
                   namedid(static_cast<std::uint16_t>(change.fromNumber), names) + " -> " +
                   namedid(static_cast<std::uint16_t>(change.toNumber), names);
        case ChangeKind::position:
            return slot + "player " + namedid(change.player, names) + " position " +
                   change.fromText + " -> " + change.toText;
        case ChangeKind::jersey:
        case ChangeKind::name:
            // The jersey's line names no id, the name's line the name itself.
            break;
    }
    return changeline(change);
}

std::vector<std::string> previewreasons(const FileReport& file) {
    const std::map<std::string, std::string> reworded = rewordings(file);
    std::vector<std::string> reasons;
    reasons.reserve(file.reasons.size());
    for (const std::string& line : file.reasons) {
        const auto it = reworded.find(line);
        reasons.push_back(it != reworded.end() ? it->second : line);
    }
    return reasons;
}

std::vector<std::string> previewlines(const ProgramState& state, const PreviewRun& run,
                                      PlayerNames& names) {
    const ApplyResult& result = run.result;
    // The dry run's lines that read as if the run had happened, and its change lines, with what
    // the preview says instead.
    std::map<std::string, std::string> reworded;
    for (const FileReport& file : result.files) {
        reworded.merge(rewordings(file));
        for (const SlotChange& change : file.changes) {
            std::string line = changeline(change);
            reworded.try_emplace(std::move(line), namedchangeline(change, names));
        }
    }
    std::vector<std::string> lines;
    for (const RunRecorder::Event& event : run.events) {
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
    if (std::optional<std::string> none = nofilesline(state, result)) {
        lines.push_back(*none);
        return lines;
    }
    const LeagueModel& league = state.league;
    const std::vector<int> without = teamswithoutfile(league, result);
    if (!without.empty()) {
        std::string line = "No file from: ";
        for (std::size_t k = 0; k < without.size(); ++k) {
            const int t = without[k];
            if (k > 0) line += ", ";
            line += statusteamname(league, t) + " (team " + std::to_string(t) + ")";
        }
        lines.push_back(line + ".");
    }
    const RunCounts counts = runcounts(league, result);
    std::string summary = "In all: " + std::to_string(counts.updated) + " would be updated, " +
                          std::to_string(counts.refused + counts.skipped) + " would not, " +
                          std::to_string(counts.noFile) + " of " +
                          counted(counts.teams, "team", "teams") + " sent no file";
    if (counts.passedOver > 0) {
        summary += ", " + counted(counts.passedOver, "file", "files") + " would be passed over";
    }
    lines.push_back(summary + ".");
    return lines;
}

std::string undoneline(const UndoTarget& target) {
    return io::asciiuppercase(leaguefilenames(target.leagueFile).leagueName) +
           " undone: the league file and the player file are back as they were before the last "
           "update run.";
}

}  // namespace dp
