// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/programplaces.h"

#include <string_view>

#include "io/files.h"

namespace dp {
namespace {

constexpr const char* kSettingsName = "depthpost.ini";

// Where packages put programs and their files; a user's own copy lies elsewhere (his home
// folder, a scratch folder, a removable disk).
constexpr std::string_view kSystemFolders[] = {"/usr",   "/opt",   "/bin",    "/sbin", "/lib",
                                               "/lib32", "/lib64", "/libx32", "/etc",  "/var",
                                               "/snap",  "/nix",   "/gnu",    "/app"};

}  // namespace

bool insystemfolder(const std::string& folder) {
    const std::string_view path(folder);
    for (std::string_view system : kSystemFolders) {
        if (path.substr(0, system.size()) != system) continue;
        if (path.size() == system.size() || path[system.size()] == '/') return true;
    }
    return false;
}

ProgramPlaces placesof(const ProgramSite& site) {
    if (site.programFolderWritable && !insystemfolder(site.programFolder)) {
        const std::string folder = io::withslash(site.programFolder);
        return ProgramPlaces{folder, folder + kSettingsName, folder, true};
    }
    return ProgramPlaces{
        site.homeFolder,
        site.configFolder.empty() ? std::string()
                                  : io::withslash(site.configFolder) + kSettingsName,
        site.dataFolder.empty() ? std::string() : io::withslash(site.dataFolder), false};
}

ProgramPlaces ProgramPlaces::installed() {
    ProgramSite site;
    site.programFolder = io::programfolder();
    site.programFolderWritable = io::folderwritable(site.programFolder);
    site.homeFolder = io::homefolder();
    // Without a home folder the working folders start where the program was started.
    if (site.homeFolder.empty()) site.homeFolder = io::currentfolder();
    site.configFolder = io::userconfigfolder();
    site.dataFolder = io::userdatafolder();
    return placesof(site);
}

}  // namespace dp
