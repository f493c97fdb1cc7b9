// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/winefolders.h"

#include <cstdlib>
#include <vector>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"

namespace dp {
namespace {

bool isasciiletter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Folder values are Windows paths: both '\\' and '/' separate their names.
constexpr io::PathStyle kValueStyle = io::PathStyle::windows;

// The entry of folder called name: the exact name when such a folder is there, else the first
// (in byte order) that differs from it only in ASCII letter case. Links to folders count.
std::optional<std::string> subfolderignoringcase(const std::string& folder,
                                                 const std::string& name) {
    const std::string exact = io::withseparator(folder) + name;
    if (io::isfolder(exact)) return exact;
    std::vector<std::string> names;
    if (!io::listsubfolders(folder, names)) return std::nullopt;
    for (const std::string& candidate : names) {
        if (io::sameignoringcase(candidate, name)) return io::withseparator(folder) + candidate;
    }
    return std::nullopt;
}

// The names of the value after its drive ("C:\"), with "." and empty names dropped and each
// ".." taking back the name before it; at the drive's root a ".." stays there.
std::vector<std::string> namesbelowdrive(std::string_view rest) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !io::ispathseparator(rest[end], kValueStyle)) ++end;
        const std::string_view name = rest.substr(start, end - start);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.emplace_back(name);
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

WineSearch WineSearch::ofenvironment() {
    WineSearch search;
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr) {
        search.prefixVariable = prefix;
    }
    search.homeFolder = io::homefolder();
    return search;
}

bool iswindowsfoldervalue(std::string_view value) {
    if (value.size() >= 2 && isasciiletter(value[0]) && value[1] == ':') return true;
    return !value.empty() && value[0] == '\\';
}

bool iswineprefix(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string devices = io::withseparator(folder) + "dosdevices";
    return io::isfolder(devices) && io::isfolder(io::withseparator(folder) + "drive_c") &&
           io::checktrustedfolder(folder) && io::checktrustedfolder(devices);
}

std::string wineprefixfor(const std::string& leagueFolder, const WineSearch& search) {
    // Each step takes the last name off, so the walk ends at the root (or at "." for a path
    // that is not absolute, which the caller does not pass).
    std::string folder = leagueFolder;
    while (!folder.empty()) {
        if (iswineprefix(folder)) return folder;
        const std::string parent = io::folderofpath(folder);
        if (parent == folder) break;
        folder = parent;
    }
    if (io::isabsolutepath(search.prefixVariable) && iswineprefix(search.prefixVariable)) {
        return search.prefixVariable;
    }
    if (!search.homeFolder.empty()) {
        const std::string home = io::withseparator(search.homeFolder) + ".wine";
        if (iswineprefix(home)) return home;
    }
    return std::string();
}

std::optional<std::string> mapwinefolder(std::string_view value, const std::string& prefix) {
    // Only a drive followed by a separator names a place: "C:name" depends on the drive's
    // current folder under Windows, which a settings file does not record.
    if (value.size() < 3 || !isasciiletter(value[0]) || value[1] != ':' ||
        !io::ispathseparator(value[2], kValueStyle)) {
        return std::nullopt;
    }
    if (prefix.empty()) return std::nullopt;
    const std::string drive = std::string(1, io::asciilower(value[0])) + ":";
    const std::optional<std::string> link =
        subfolderignoringcase(io::withseparator(prefix) + "dosdevices", drive);
    if (!link) return std::nullopt;
    // The drive's own folder, so that the folder shown is the one the link leads to.
    std::string folder;
    if (!io::resolvedpath(*link, folder) || !io::isfolder(folder)) return std::nullopt;
    for (const std::string& name : namesbelowdrive(value.substr(3))) {
        const std::optional<std::string> next = subfolderignoringcase(folder, name);
        if (!next) return std::nullopt;
        folder = *next;
    }
    if (io::ispathseparator(value.back(), kValueStyle)) folder = io::withseparator(folder);
    return folder;
}

std::optional<std::string> storedfolderhere(const std::string& value,
                                            const std::string& leagueFilePath,
                                            const WineSearch& search) {
#ifdef _WIN32
    (void)leagueFilePath;
    (void)search;
    return value;
#else
    if (!iswindowsfoldervalue(value)) return value;
    // Without a league file to start from (a folder chosen before any league was opened), the
    // walk starts nowhere and the prefix comes from the environment.
    std::string leagueFolder;
    if (std::string resolved;
        !leagueFilePath.empty() && io::resolvedpath(leagueFilePath, resolved)) {
        leagueFolder = io::folderofpath(resolved);
    }
    return mapwinefolder(value, wineprefixfor(leagueFolder, search));
#endif
}

}  // namespace dp
