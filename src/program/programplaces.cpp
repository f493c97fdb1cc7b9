// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/programplaces.h"

#include "io/files.h"
#include "io/places.h"

namespace dp {
namespace {

constexpr const char* kSettingsName = "depthpost.ini";

}  // namespace

bool insystemfolder(const std::string& folder, const std::vector<std::string>& systemFolders,
                    io::PathStyle style) {
    for (const std::string& system : systemFolders) {
        if (io::pathwithin(folder, system, style)) return true;
    }
    return false;
}

ProgramPlaces placesof(const ProgramSite& site) {
    if (site.programFolderOwn &&
        !insystemfolder(site.programFolder, site.systemFolders, site.style)) {
        const std::string folder = io::withseparator(site.programFolder, site.style);
        return ProgramPlaces{folder, folder + kSettingsName, folder, true};
    }
    return ProgramPlaces{
        site.homeFolder,
        site.configFolder.empty()
            ? std::string()
            : io::withseparator(site.configFolder, site.style) + kSettingsName,
        site.dataFolder.empty() ? std::string() : io::withseparator(site.dataFolder, site.style),
        false};
}

ProgramPlaces ProgramPlaces::installed() {
    ProgramSite site;
    site.programFolder = io::programfolder();
    site.programFolderOwn = io::folderwritable(site.programFolder);
    site.systemFolders = io::systemprogramfolders();
    site.homeFolder = io::homefolder();
    // Without a home folder the working folders start where the program was started.
    if (site.homeFolder.empty()) site.homeFolder = io::currentfolder();
    site.configFolder = io::userconfigfolder();
    site.dataFolder = io::userdatafolder();
    return placesof(site);
}

}  // namespace dp
