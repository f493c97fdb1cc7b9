// SPDX-License-Identifier: GPL-3.0-or-later
// places.h on Windows: the module's file name, the shell's known folders, the logical drives
// and the folder current on each, as GetFullPathNameW makes "X:" full.
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/native.h"
#include "io/places.h"
#include "io/text.h"

namespace dp::io {

namespace {

// A folder the shell knows (the user's local application data, the profile), with a trailing
// separator; empty when there is none.
std::string knownfolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &wide)) && wide != nullptr) {
        folder = native::narrow(wide);
    }
    ::CoTaskMemFree(wide);
    return folder.empty() ? folder : withseparator(folder);
}

}  // namespace

std::string programfolder() {
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (length == 0) return currentfolder();
        if (length < wide.size()) {
            wide.resize(length);
            break;
        }
        wide.resize(wide.size() * 2);  // cut short: try a larger buffer
    }
    // Started through a short name (PROGRA~1) or as \\?\C:\..., the module's name spells the
    // folder otherwise than the system folders' names: its plain long form compares with them.
    return withseparator(folderofpath(native::narrow(native::resolvedform(wide))));
}

std::string homefolder() {
    return knownfolder(FOLDERID_Profile);
}

std::string userdatafolder() {
    const std::string local = knownfolder(FOLDERID_LocalAppData);
    return local.empty() ? local : local + "DepthPost\\";
}

std::string userconfigfolder() {
    return userdatafolder();
}

std::vector<std::string> logicaldrives() {
    // A buffer too short is answered with the length needed; drives may come and go between
    // two calls, so a few tries, not a loop for ever.
    std::wstring buffer(128, L'\0');
    DWORD length = 0;
    for (int tries = 0; tries < 4; ++tries) {
        length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) return {};
        if (length < buffer.size()) break;
        buffer.assign(length + 1, L'\0');
        length = 0;
    }
    std::vector<std::string> drives;
    // "C:\<NUL>D:\<NUL>...<NUL>"
    for (std::size_t at = 0; at < length;) {
        std::size_t end = buffer.find(L'\0', at);
        if (end == std::wstring::npos || end > length) end = length;
        const std::wstring root = buffer.substr(at, end - at);
        if (!root.empty() && ::GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR) {
            drives.push_back(native::narrow(root));
        }
        at = end + 1;
    }
    return drives;
}

std::string systemfolderofdrive(const std::string& drive) {
    // "X:" alone names the folder current on drive X: the process's current folder on its own
    // drive, on another the one the system keeps for it, else the root.
    if (drive.size() < 2 || drive[1] != ':' || pathrootlength(drive) != drive.size()) return drive;
    std::wstring full;
    if (!native::fullpathname(native::widen(drive.substr(0, 2)), full)) return drive;
    return native::narrow(full);
}

std::vector<std::string> systemprogramfolders() {
    std::vector<std::string> folders;
    for (const KNOWNFOLDERID& id :
         {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_Windows}) {
        std::string folder = knownfolder(id);
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

}  // namespace dp::io
