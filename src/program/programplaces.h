// SPDX-License-Identifier: GPL-3.0-or-later
// Where both programs find and keep their files, and where the window's working folders start:
// the one place that tells a copy the user unpacked for himself from an installed program.
#pragma once

#include <string>
#include <vector>

#include "io/text.h"

namespace dp {

struct ProgramPlaces {
    std::string startFolder;   // both working folders start here, with a trailing separator
    std::string settingsPath;  // the window program's settings file; empty: none is kept
    std::string dataFolder;    // the backups, with a trailing separator; empty: none can be made
    // A portable copy keeps its files beside the program and its working folders stay where
    // they are when a league is opened. An installed program's working folders start in the
    // home folder, and the first league opened before any folder is chosen brings its own.
    bool portable = true;

    // The places of the running program (see placesof), for the user who runs it.
    static ProgramPlaces installed();
};

// True when folder is, or lies under, one of systemFolders (io::systemprogramfolders: /usr,
// /opt, /bin, ...; on Windows the program files folders and the system's folder, letter case
// ignored): a program there is installed, whoever may write there (root or an administrator
// can, and so can anyone under Wine).
bool insystemfolder(const std::string& folder, const std::vector<std::string>& systemFolders,
                    io::PathStyle style = io::kNativePathStyle);

// What the places are decided from.
struct ProgramSite {
    std::string programFolder;  // the folder of the running program
    // The folder is the user's own and he may write in it (io::folderwritable): not merely
    // writable, since root may write in every folder, and a copy in another user's home is that
    // user's to keep his files beside.
    bool programFolderOwn = false;
    std::vector<std::string> systemFolders;  // where the system installs programs
    io::PathStyle style = io::kNativePathStyle;
    std::string homeFolder;    // the user's home folder
    std::string configFolder;  // the user's configuration folder of DepthPost
    std::string dataFolder;    // the user's data folder of DepthPost
};

// The program is portable when its folder is a copy the user unpacked: not in a system folder
// (insystemfolder) and the user's own (programFolderOwn). Then its settings (depthpost.ini), its
// backups and its working folders are all in the program's folder. Otherwise the settings file is
// configFolder + "depthpost.ini", the backups go to dataFolder and the working folders start in
// homeFolder: never a folder the package manager owns, and never the hidden data folder, which a
// mail program's attach dialog does not show.
ProgramPlaces placesof(const ProgramSite& site);

}  // namespace dp
