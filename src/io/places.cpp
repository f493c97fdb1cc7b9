// SPDX-License-Identifier: GPL-3.0-or-later
// places.h on every platform: the process's current folder. The rest is the platform's
// (places_posix.cpp, places_windows.cpp).
#include "io/places.h"

#include <filesystem>
#include <system_error>

#include "io/native.h"
#include "io/text.h"

namespace dp::io {
namespace fs = std::filesystem;

std::string currentfolder() {
    std::error_code error;
    fs::path here = fs::current_path(error);
    if (error) return withseparator(".");
    return withseparator(native::frompath(here));
}

Status setcurrentfolder(const std::string& folder) {
    std::error_code error;
    fs::current_path(native::fspath(folder), error);
    if (error)
        return Status::error(folder + ": cannot make it the current folder: " + error.message());
    return Status::ok();
}

}  // namespace dp::io
