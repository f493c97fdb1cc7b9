// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/runlines.h"

#include <algorithm>
#include <charconv>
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

// The line the run gives file, of a team of the league, for its outcome: the team's name, then
// that its roster was written or that it was not.
std::string outcomeline(const FileReport& file) {
    return *file.teamName +
           std::string(file.outcome == FileOutcome::applied ? kUpdatedEnding : kNotUpdatedEnding);
}

// That line as the preview words it: what the run would do.
std::string previewoutcomeline(const FileReport& file) {
    return *file.teamName +
           (file.outcome == FileOutcome::applied ? " would be updated." : " would not be updated.");
}

// Reads the id in line at `at` (its digits), moving `at` past them; false when none is there.
bool readid(const std::string& line, std::size_t& at, std::uint16_t& id) {
    const char* first = line.data() + at;
    const char* last = line.data() + line.size();
    const auto [end, error] = std::from_chars(first, last, id);
    if (error != std::errc() || end == first) return false;
    at += static_cast<std::size_t>(end - first);
    return true;
}

// Appends what is known of player id after his id in a change line: his name, that the slot
// is empty, or that the player file does not hold him.
void appendname(std::string& line, std::uint16_t id, PlayerNames& names) {
    if (id == 0) {
        line += " (empty slot)";
    } else if (const std::string* name = names.name(id)) {
        line += " (";
        line += *name;
        line += ')';
    } else if (names.notinplayerfile(id)) {
        line += " (no such player in the player file)";
    }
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

PreviewRun::PreviewRun(ProgramState& state, Reporter& lines, Reporter* faults)
    : state_(state), lines_(lines), faults_(faults), names_(state.league, state.codes) {}

bool PreviewRun::run(GameFileBytes* filesNow) {
    result_ = filesNow != nullptr ? dryrunupdatefiles(state_, *this, std::move(*filesNow))
                                  : applyupdatefiles(state_, *this, ApplyMode::dryRun);
    passon();
    if (!result_.status && result_.files.empty()) {
        waiting_.clear();
        return false;
    }
    passwaiting();
    for (const FileReport& file : result_.files) {
        if (file.teamName) continue;
        lines_.addline(file.file + " would be passed over: the league has no team of that number.");
    }
    if (std::optional<std::string> none = nofilesline(state_, result_)) {
        lines_.addline(*none);
        return true;
    }
    const LeagueModel& league = state_.league;
    const std::vector<int> without = teamswithoutfile(league, result_);
    if (!without.empty()) {
        std::string line = "No file from: ";
        for (std::size_t k = 0; k < without.size(); ++k) {
            const int t = without[k];
            if (k > 0) line += ", ";
            line += statusteamname(league, t) + " (team " + std::to_string(t) + ")";
        }
        lines_.addline(line + ".");
    }
    const RunCounts counts = runcounts(league, result_);
    std::string summary = "In all: " + std::to_string(counts.updated) + " would be updated, " +
                          std::to_string(counts.refused + counts.skipped) + " would not, " +
                          std::to_string(counts.noFile) + " of " +
                          counted(counts.teams, "team", "teams") + " sent no file";
    if (counts.passedOver > 0) {
        summary += ", " + counted(counts.passedOver, "file", "files") + " would be passed over";
    }
    lines_.addline(summary + ".");
    return true;
}

void PreviewRun::passwaiting() {
    for (const std::string& line : waiting_) lines_.addline(line);
    waiting_.clear();
}

void PreviewRun::addline(const std::string&) {
    ++runLines_;
}

void PreviewRun::messagebox(const std::string& title, const std::string& text, BoxIcon icon) {
    boxes_.push_back({true, title, text, icon});
    linesBeforeBox_.push_back(runLines_);
}

void PreviewRun::passon() {
    std::size_t box = 0;
    // Before the run's line number `line` (0-based): the boxes that came before it.
    const auto boxesbefore = [&](std::size_t line) {
        for (; box < boxes_.size() && linesBeforeBox_[box] <= line; ++box) addbox(boxes_[box]);
    };
    std::size_t line = 0;
    for (const FileReport& file : result_.files) {
        for (const std::string& reason : previewreasons(file)) {
            boxesbefore(line++);
            passwaiting();
            lines_.addline(reason);
        }
        if (file.outcome != FileOutcome::applied) continue;
        for (const SlotChange& change : file.changes) {
            boxesbefore(line++);
            passwaiting();
            addnamedchange(changeline(change));
        }
    }
    // The boxes after the run's last line.
    for (; box < boxes_.size(); ++box) addbox(boxes_[box]);
}

void PreviewRun::addbox(const RunRecorder::Event& box) {
    // Its line waits for the run's next line, or its end: a run that looked at no file has no
    // preview lines.
    waiting_.push_back("  " + asline(box.text));
    if (faults_ != nullptr && box.icon == BoxIcon::warning) {
        faults_->messagebox(box.title, box.text, box.icon);
    }
}

void PreviewRun::addnamedchange(const std::string& line) {
    // "  slot S: player A -> B" and "  slot S: player A position X -> Y" name their ids; the
    // jersey's line names none, the name's line the name itself.
    constexpr std::string_view kPlayer = ": player ";
    constexpr std::string_view kTo = " -> ";
    std::size_t at = line.find(kPlayer);
    std::uint16_t id = 0;
    if (at == std::string::npos || !readid(line, at += kPlayer.size(), id)) {
        lines_.addline(line);
        return;
    }
    const std::string_view rest = std::string_view(line).substr(at);
    const bool moved = rest.rfind(kTo, 0) == 0;
    if (!moved && rest.rfind(" position ", 0) != 0) {
        lines_.addline(line);
        return;
    }
    named_.assign(line, 0, at);
    appendname(named_, id, names_);
    std::size_t after = at + kTo.size();
    std::uint16_t to = 0;
    if (moved && readid(line, after, to)) {
        named_.append(line, at, after - at);
        appendname(named_, to, names_);
        at = after;
    }
    named_.append(line, at);
    lines_.addline(named_);
}

std::vector<std::string> previewreasons(const FileReport& file) {
    std::vector<std::string> reasons = file.reasons;
    if (!file.teamName) return reasons;
    const auto outcome = std::find(reasons.begin(), reasons.end(), outcomeline(file));
    if (outcome != reasons.end()) *outcome = previewoutcomeline(file);
    return reasons;
}

std::string undoneline(const UndoTarget& target) {
    const std::string run = target.run > 0 ? "update run " + std::to_string(target.run)
                                           : std::string("the last update run");
    return io::asciiuppercase(leaguefilenames(target.leagueFile).leagueName) +
           " undone: the league file and the player file are back as they were before " + run + ".";
}

std::string keptfilestext(const UndoTarget& target, const KeptPair& kept) {
    return std::string(target.run > 0 ? "The league was put back." : "The league was undone.") +
           " The files it replaced are kept as " + kept.league + " and " + kept.player + ".";
}

}  // namespace dp
