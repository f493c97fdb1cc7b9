// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/folderchooser.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"

namespace dp {
namespace {

// Kernel and service file systems that hold no user folders.
constexpr std::array<std::string_view, 22> kPseudoTypes = {
    "proc",     "sysfs",    "cgroup",    "cgroup2",    "devpts",      "devtmpfs",
    "mqueue",   "debugfs",  "tracefs",   "securityfs", "pstore",      "bpf",
    "configfs", "fusectl",  "hugetlbfs", "autofs",     "binfmt_misc", "rpc_pipefs",
    "nsfs",     "efivarfs", "selinuxfs", "squashfs",
};

// Places where only the system mounts things.
constexpr std::array<std::string_view, 4> kSystemPlaces = {"/proc", "/sys", "/dev", "/run"};

bool isoctal(char c) {
    return c >= '0' && c <= '7';
}

// Undoes the kernel's escapes in a mount point: a backslash and three octal digits.
std::string unescapemount(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isoctal(field[i + 1]) &&
            isoctal(field[i + 2]) && isoctal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool keepmount(const MountEntry& entry) {
    if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') return false;
    if (std::find(kPseudoTypes.begin(), kPseudoTypes.end(), entry.type) != kPseudoTypes.end()) {
        return false;
    }
    for (std::string_view place : kSystemPlaces) {
        if (io::pathwithin(entry.mountPoint, place, io::PathStyle::posix)) return false;
    }
    if (entry.type == "tmpfs" || entry.type == "ramfs") return entry.mountPoint == "/tmp";
    return true;
}

}  // namespace

const char* foldercaption(FolderMode mode) {
    return mode == FolderMode::source ? "Select Source Folder" : "Select Destination Folder";
}

const char* folderinstruction(FolderMode mode) {
    return mode == FolderMode::source
               ? "Select the drive and path to the directory where the DepthPost files to be "
                 "processed are located."
               : "Select the drive and path to the directory where you would like the completed "
                 "DepthPost file to be placed.";
}

std::vector<MountEntry> parsemounts(std::string_view text) {
    std::vector<MountEntry> entries;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type)) continue;
        entries.push_back({unescapemount(mountPoint), type});
    }
    return entries;
}

std::vector<std::string> drivesofmounts(const std::vector<MountEntry>& mounts) {
    std::vector<std::string> drives;
    for (const MountEntry& entry : mounts) {
        if (entry.mountPoint != "/" && keepmount(entry))
            drives.push_back(chooserpath(entry.mountPoint, io::PathStyle::posix));
    }
    std::sort(drives.begin(), drives.end());
    drives.erase(std::unique(drives.begin(), drives.end()), drives.end());
    drives.erase(std::remove(drives.begin(), drives.end(), "/"), drives.end());
    drives.insert(drives.begin(), "/");
    return drives;
}

std::vector<std::string> mounteddrives() {
    std::string text;
    if (!io::readkernelfile("/proc/self/mounts", text)) return {"/"};
    std::vector<std::string> drives = drivesofmounts(parsemounts(text));
    drives.erase(std::remove_if(drives.begin() + 1, drives.end(),
                                [](const std::string& drive) { return !io::isfolder(drive); }),
                 drives.end());
    return drives;
}

std::vector<std::string> machinedrives() {
#ifdef _WIN32
    std::vector<std::string> drives = io::logicaldrives();
    if (drives.empty()) {
        const std::string current = io::currentfolder();
        drives.push_back(chooserpath(current.substr(0, io::pathrootlength(current))));
    }
    return drives;
#else
    return mounteddrives();
#endif
}

std::string driveoffolder(const std::vector<std::string>& drives, const std::string& folder,
                          io::PathStyle style) {
    const std::string path = chooserpath(folder, style);
    std::string best;
    for (const std::string& drive : drives) {
        const std::string top = chooserpath(drive, style);
        if (top.size() > best.size() && io::pathwithin(path, top, style)) best = top;
    }
    if (best.empty()) {
        const std::size_t root = io::pathrootlength(path, style);
        best = root == 0 ? std::string(1, io::pathseparator(style))
                         : chooserpath(path.substr(0, root), style);
    }
    return best;
}

std::string chooserpath(const std::string& folder, io::PathStyle style) {
    std::string path = folder;
    if (style == io::PathStyle::windows) std::replace(path.begin(), path.end(), '/', '\\');
    const std::size_t root = io::pathrootlength(path, style);
    while (path.size() > std::max<std::size_t>(root, 1) &&
           io::ispathseparator(path.back(), style)) {
        path.pop_back();
    }
    return path;
}

std::vector<std::string> folderchain(const std::string& drive, const std::string& folder,
                                     io::PathStyle style) {
    const std::string top = chooserpath(drive, style);
    const std::string path = chooserpath(folder, style);
    // chooserpath leaves one separator, the platform's own.
    const char separator = io::pathseparator(style);
    std::vector<std::string> chain{top};
    std::size_t from = top.size();
    while (from < path.size()) {
        std::size_t next = path.find(separator, from + 1);
        if (next == std::string::npos) next = path.size();
        chain.push_back(path.substr(0, next));
        from = next;
    }
    return chain;
}

Status visiblesubfolders(const std::string& folder, std::vector<std::string>& names) {
    if (Status listed = io::listsubfolders(folder, names); !listed) return listed;
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return name.front() == '.'; }),
                names.end());
    return Status::ok();
}

void DriveFolders::notecurrentfolder(const std::string& folder) {
    const std::string path = chooserpath(folder);
    noted_.erase(std::remove(noted_.begin(), noted_.end(), path), noted_.end());
    noted_.push_back(path);
}

std::string DriveFolders::currentfolderof(const std::vector<std::string>& drives,
                                          const std::string& drive) const {
    const std::string top = chooserpath(drive);
    for (auto it = noted_.rbegin(); it != noted_.rend(); ++it) {
        if (driveoffolder(drives, *it) == top && io::isfolder(*it)) return *it;
    }
    const std::string remembered = chooserpath(io::systemfolderofdrive(top));
    if (driveoffolder(drives, remembered) == top && io::isfolder(remembered)) return remembered;
    return top;
}

ChooserStart chooserstart(std::vector<std::string> drives, const std::string& startFolder,
                          const std::string& currentFolder, DriveFolders& driveFolders) {
    ChooserStart start;
    start.drives = std::move(drives);
    const std::string current = chooserpath(currentFolder);
    driveFolders.notecurrentfolder(current);
    // Opens at folder, on its drive (added to the list when it is on none) when it can be listed.
    const auto openat = [&start](const std::string& folder) {
        const std::string drive = driveoffolder(start.drives, folder);
        const auto found = std::find(start.drives.begin(), start.drives.end(), drive);
        start.drive = static_cast<std::size_t>(found - start.drives.begin());
        if (found == start.drives.end()) start.drives.push_back(drive);
        start.folder = folder;
        start.listed = static_cast<bool>(visiblesubfolders(folder, start.names));
        return start.listed;
    };
    if (!startFolder.empty() && io::isfolder(startFolder) && openat(chooserpath(startFolder))) {
        return start;
    }
    if (openat(current)) return start;
    const std::string root = start.drives[start.drive];
    start.folder = chooserpath(root);
    start.listed = static_cast<bool>(visiblesubfolders(root, start.names));
    if (!start.listed) start.folder = current;
    return start;
}

}  // namespace dp
