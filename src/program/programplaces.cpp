// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/programplaces.h"

#include "io/files.h"
#include "program/settings.h"

namespace dp {

ProgramPlaces ProgramPlaces::installed() {
    // An installed program's folder is not the user's, so the working folders start in his
    // data folder instead.
    const std::string data = io::datafolder();
    std::string start = io::programfolder();
    if (!io::folderwritable(start) && io::makefolders(data)) start = data;
    return ProgramPlaces{start, settingsfilepath(), data};
}

}  // namespace dp
