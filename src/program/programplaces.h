// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window program finds and keeps its files, and where its working folders start.
#pragma once

#include <string>

namespace dp {

struct ProgramPlaces {
    std::string programFolder;  // both working folders start here
    std::string settingsPath;   // the settings file
    std::string dataFolder;     // the backups

    // The installed program's places. The working folders start in io::programfolder() when
    // the user can write there (a copy of his own), else in io::datafolder(), which is then
    // made so that an owner's first update file has a folder to go into; the settings file is
    // settingsfilepath(), the backups go to io::datafolder().
    static ProgramPlaces installed();
};

}  // namespace dp
