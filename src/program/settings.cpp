// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/settings.h"
#include "updates/history.h"

#include <charconv>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "io/files.h"
#include "io/text.h"

namespace dp {
namespace {

// Keeps each league's folders and last team through a ProfileFile that exists only while a Session
// is open. Reads, writes, saves and restores each open a Session, and nested ones share the
// outermost one's file object. Entries therefore gather in memory and go to disk together when the
// outermost Session ends. A restore that finds a stored pair unusable stores the current state in
// its place.
constexpr const char* kFlagSet = "yes";

// The profile lookup has already dropped outer blanks and one pair of quotes, so this removes
// spaces that stood inside the quotes.
std::string trimspaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The decimal number at the start of text; 0 when text does not start with a digit. Grows no
// further once it exceeds every possible team number, so long digit runs cannot overflow.
long leadingnumber(std::string_view text) {
    constexpr long kCeiling = 1000000;
    long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // The test comes before the multiplication, so number ends at 10000009 at most, which fits
        // a 32-bit long; further digits are skipped. "12ab" gives 12.
        if (number <= kCeiling) number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

std::string leaguesection(const std::string& leagueName) {
    return "league:" + io::asciilowercase(leagueName);
}

Settings::Settings(std::string path, Reporter& reporter, WineSearch wine)
    : path_(std::move(path)), reporter_(reporter), wine_(std::move(wine)) {}

Settings::Session::Session(Settings& settings) : settings_(settings) {
    if (settings_.sessions_++ > 0) return;
    std::string target;
    if (Status trusted = checkprofilefile(settings_.path_, target); !trusted) {
        settings_.tellrefused(trusted);
        return;
    }
    settings_.told_.clear();
    settings_.file_.emplace(settings_.path_);
}

Settings::Session::~Session() {
    if (--settings_.sessions_ > 0) return;
    if (settings_.file_ && !settings_.file_->save()) {
        settings_.reporter_.messagebox(kSettingsErrorTitle, kSettingsErrorText, BoxIcon::warning);
    }
    settings_.file_.reset();
}

void Settings::tellrefused(const Status& refused) {
    if (refused.message() == told_) return;
    told_ = refused.message();
    reportfault(reporter_, told_);
}

void Settings::makefolder() {
    if (path_.empty()) return;
    const std::string folder = io::folderofpath(path_);
    if (io::isfolder(folder)) return;
    std::string target;
    if (Status trusted = checkprofilefile(path_, target); !trusted) {
        tellrefused(trusted);
        return;
    }
    // The program's own folder: nobody else needs to look into it.
    (void)io::makefolders(folder, 0700);
}

std::string Settings::readinisetting(const std::string& section, const std::string& key) {
    const Session session(*this);
    // A refused file reads as a missing one: the settings path.
    const std::string value = file_ ? file_->get(section, key, path_) : path_;
    if (value.empty()) {
        reporter_.messagebox(kSettingsErrorTitle, kSettingsErrorText, BoxIcon::warning);
        return std::string();
    }
    return trimspaces(value);
}

int Settings::keptruns() {
    const Session session(*this);
    const std::string value = file_ ? trimspaces(file_->get("history", "keptruns", "")) : "";
    int runs = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), runs);
    const bool whole = !value.empty() && error == std::errc{} && end == value.data() + value.size();
    return whole && runs >= 1 && runs <= kMaxKeptRuns ? runs : kDefaultKeptRuns;
}

void Settings::writeinisetting(const std::string& section, const std::string& key,
                               const std::string& value) {
    const Session session(*this);
    if (!file_) return;  // a refused file: its box has said why nothing is stored
    if (!file_->set(section, key, value)) {
        reporter_.messagebox(kSettingsErrorTitle, kSettingsErrorText, BoxIcon::warning);
    }
}

void Settings::checkvalid(const std::string& leagueName, const std::string& inputFolder,
                          const std::string& outputFolder, int teamNumber) {
    const Session session(*this);
    const std::string section = leaguesection(leagueName);
    writeinisetting(section, "validinpath", kFlagSet);
    writeinisetting(section, "inpath", inputFolder);
    writeinisetting(section, "validoutpath", kFlagSet);
    writeinisetting(section, "outpath", outputFolder);
    writeinisetting(section, "validlastteam", kFlagSet);
    writeinisetting(section, "lastteam", std::to_string(teamNumber));
}

void Settings::savestate(const ProgramState& state) {
    checkvalid(state.league.leagueName, state.inputFolder, state.outputFolder,
               state.selectedteam());
}

void Settings::restorefolder(const std::string& section, const std::string& flagKey,
                             const std::string& valueKey, const std::string& leagueFilePath,
                             std::string& folder) {
    // Both entries are read whatever the flag says: an empty value shows its box either way.
    const std::string flag = readinisetting(section, flagKey);
    const std::string value = readinisetting(section, valueKey);
    if (flag == kFlagSet) {
        if (std::optional<std::string> here = storedfolderhere(value, leagueFilePath, wine_)) {
            folder = std::move(*here);
            return;
        }
    }
    // Here folder still holds what the caller passed in, and that replaces the unusable pair.
    writeinisetting(section, flagKey, kFlagSet);
    writeinisetting(section, valueKey, folder);
}

void Settings::restoreleaguesettings(ProgramState& state, const TeamSelector& selectteam) {
    const Session session(*this);
    const std::string section = leaguesection(state.league.leagueName);
    restorefolder(section, "validinpath", "inpath", state.league.leagueFilePath, state.inputFolder);
    restorefolder(section, "validoutpath", "outpath", state.league.leagueFilePath,
                  state.outputFolder);

    const auto select = [&](int position) {
        state.selectedPosition = position;
        if (selectteam) selectteam(position);
    };

    const std::string flag = readinisetting(section, "validlastteam");
    const std::string value = readinisetting(section, "lastteam");
    // Only a team the drop-down offers counts; any other number counts as not set.
    const long teams = selectableteamcount(state.league);
    const long stored = leadingnumber(value);
    if (flag == kFlagSet && stored <= teams) {
        select(positionofteam(static_cast<int>(stored)));
        return;
    }
    // Not set, or a number outside the drop-down: the first team, as for a league seen for
    // the first time.
    const int first = teams > 0 ? 0 : -1;
    select(first);
    writeinisetting(section, "validlastteam", kFlagSet);
    writeinisetting(section, "lastteam", std::to_string(teamatposition(first)));
}

}  // namespace dp
