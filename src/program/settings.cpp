#include "program/settings.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "io/files.h"
#include "io/text.h"
#include "program/privateprofile.h"

namespace dp {
namespace {

constexpr const char* kFlagSet = "yes";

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
        if (number <= kCeiling) number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

std::string settingsfilepath() {
    // No data folder (no home folder at all): no settings file, rather than one in whatever
    // folder is current.
    const std::string folder = io::datafolder();
    return folder.empty() ? std::string() : folder + "depthpost.ini";
}

std::string leaguesection(const std::string& leagueName) {
    return "league:" + io::asciilowercase(leagueName);
}

Settings::Settings(std::string path, Reporter& reporter)
    : path_(std::move(path)), reporter_(reporter) {}

std::string Settings::settingfrom(std::string_view text, const std::string& section,
                                  const std::string& key) {
    const std::string value =
        getprivateprofilestringfrom(text, section, key, path_, kSettingsBufferSize);
    if (value.empty()) {
        reporter_.messagebox(kSettingsErrorTitle, kSettingsErrorText, BoxIcon::warning);
        return std::string();
    }
    return trimspaces(value);
}

std::string Settings::readinisetting(const std::string& section, const std::string& key) {
    std::string text;
    (void)io::readwholefile(path_, text);  // a file that cannot be read holds no entries
    return settingfrom(text, section, key);
}

std::pair<std::string, std::string> Settings::readflagandvalue(const std::string& section,
                                                               const std::string& flagKey,
                                                               const std::string& valueKey) {
    std::string text;
    (void)io::readwholefile(path_, text);
    std::string flag = settingfrom(text, section, flagKey);
    return {std::move(flag), settingfrom(text, section, valueKey)};
}

void Settings::writeinisetting(const std::string& section, const std::string& key,
                               const std::string& value) {
    if (!writeprivateprofilestring(section, key, value, path_)) {
        reporter_.messagebox(kSettingsErrorTitle, kSettingsErrorText, BoxIcon::warning);
    }
}

void Settings::checkvalid(const std::string& leagueName, const std::string& inputFolder,
                          const std::string& outputFolder, int teamNumber) {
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
                             const std::string& valueKey, std::string& folder) {
    // Both entries are read whatever the flag says: an empty value shows its box either way.
    const auto [flag, value] = readflagandvalue(section, flagKey, valueKey);
    if (flag == kFlagSet) {
        folder = value;
        return;
    }
    writeinisetting(section, flagKey, kFlagSet);
    writeinisetting(section, valueKey, folder);
}

void Settings::restoreleaguesettings(ProgramState& state, const TeamSelector& selectteam) {
    const std::string section = leaguesection(state.league.leagueName);
    restorefolder(section, "validinpath", "inpath", state.inputFolder);
    restorefolder(section, "validoutpath", "outpath", state.outputFolder);

    const auto select = [&](int position) {
        state.selectedPosition = position;
        if (selectteam) selectteam(position);
    };

    const auto [flag, value] = readflagandvalue(section, "validlastteam", "lastteam");
    // Only a team the drop-down offers counts; any other number counts as not set.
    const long teams = selectableteamcount(state.league);
    const long stored = leadingnumber(value);
    if (flag == kFlagSet && stored <= teams) {
        select(static_cast<int>(stored) - 1);
        return;
    }
    // Not set, or a number outside the drop-down: the first team, as for a league seen for
    // the first time.
    const int first = teams > 0 ? 0 : -1;
    select(first);
    writeinisetting(section, "validlastteam", kFlagSet);
    writeinisetting(section, "lastteam", std::to_string(first + 1));
}

}  // namespace dp
