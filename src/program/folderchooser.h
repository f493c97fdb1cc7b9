// SPDX-License-Identifier: GPL-3.0-or-later
// The rules behind the folder chooser window (newdirfrm): its two modes and their texts, the
// result it hands back, and its drives. On Windows the drives are the machine's drive letters,
// each shown as its root ("C:\"). On Linux a drive is a mounted file system that holds user
// folders, shown as its mount point. Either way each drive has a current folder, which the
// drive list opens: the folder last current on it in this run of the program, else the one
// the system remembers for it (Windows), else its root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/status.h"
#include "io/text.h"

namespace dp {

// The chooser's mode, set by the caller before the window is shown: source for the input
// folder, destination for the output folder. The values are the mode codes.
enum class FolderMode { source = 4, destination = 5 };

// The window caption and the instruction text of each mode.
const char* foldercaption(FolderMode mode);
const char* folderinstruction(FolderMode mode);

// The chooser's result codes.
inline constexpr int kFolderNotAnswered = 0;
inline constexpr int kFolderChosen = 1;
inline constexpr int kFolderCancelled = 3;

struct FolderChoice {
    int code = kFolderNotAnswered;
    std::string path;  // for kFolderChosen: no trailing separator, except a root ("/", "C:\")
};

// One line of /proc/self/mounts, as far as the drive list needs it.
struct MountEntry {
    std::string mountPoint;  // octal escapes (\040 for a blank, ...) decoded
    std::string type;
};

// Parses the text of /proc/self/mounts ("device mountpoint type options dump pass" per line).
// Lines with fewer than three fields are passed over.
std::vector<MountEntry> parsemounts(std::string_view text);

// The drives among mounts: each mount point once, in the order "/" first, then the others in
// byte order. Left out: pseudo file systems (proc, sysfs, cgroup, devpts, ...), anything
// mounted under /proc, /sys, /dev or /run, and memory file systems other than one on /tmp.
// "/" is always a drive, listed in mounts or not.
std::vector<std::string> drivesofmounts(const std::vector<MountEntry>& mounts);

// The drives of this machine now: drivesofmounts of /proc/self/mounts, without the mount
// points that are not folders (single files bound into a container). Just {"/"} when the
// mount table cannot be read.
std::vector<std::string> mounteddrives();

// The drive list's drives: the drive letters' roots on Windows (the root of the current
// folder's drive alone when the system lists none), mounteddrives() on Linux.
std::vector<std::string> machinedrives();

// The drive that holds folder: the longest drive that is folder itself or one of its parents,
// letter case ignored on Windows; the root of folder ("/", "C:\", "\\server\share\") when no
// drive holds it. REQUIRES: folder is absolute.
std::string driveoffolder(const std::vector<std::string>& drives, const std::string& folder,
                          io::PathStyle style = io::kNativePathStyle);

// folder in the chooser's form: without trailing separators, except a root ("/", "C:\"); on
// Windows each '/' written as '\'.
std::string chooserpath(const std::string& folder, io::PathStyle style = io::kNativePathStyle);

// The open folder's parents from the drive down, then the folder itself, each in the chooser's
// form: drive "/", folder "/home/ann" gives {"/", "/home", "/home/ann"}; drive "C:\", folder
// "C:\Users\ann" gives {"C:\", "C:\Users", "C:\Users\ann"}. REQUIRES: folder lies on drive.
std::vector<std::string> folderchain(const std::string& drive, const std::string& folder,
                                     io::PathStyle style = io::kNativePathStyle);

// The names of folder's subfolders (symbolic links to folders included), in byte order,
// without the hidden ones whose names begin with '.'. A folder that cannot be read is an
// error naming it and the reason; names is then empty.
Status visiblesubfolders(const std::string& folder, std::vector<std::string>& names);

// The current folder of each drive for the run of the program. The process's current folder
// is the current folder of its drive; another drive keeps the folder that was current on it
// last, else the one the system remembers for it (io::systemfolderofdrive), else its root.
class DriveFolders {
  public:
    // Notes that folder (absolute) became the process's current folder.
    void notecurrentfolder(const std::string& folder);

    // The current folder of drive, in the chooser's form: the folder noted last on it that
    // is still a folder, else the system's folder of the drive when it is a folder on it, else
    // the drive's root. drives decides which drive a folder is on (a folder on a drive mounted
    // inside another belongs to the inner one).
    std::string currentfolderof(const std::vector<std::string>& drives,
                                const std::string& drive) const;

  private:
    std::vector<std::string> noted_;  // oldest first, each folder once
};

// Where the chooser opens, and what it shows there.
struct ChooserStart {
    // The drive list's drives: those given, and the root of a folder tried on none of them (a
    // network share), added at the end.
    std::vector<std::string> drives;
    std::size_t drive = 0;  // the open folder's drive, in drives
    std::string folder;     // the open folder, in the chooser's form
    // Whether folder's subfolders were listed, into names. When not, even the drive's root
    // could not be listed: the chooser shows the folder alone.
    bool listed = false;
    std::vector<std::string> names;  // folder's visible subfolders (visiblesubfolders)
};

// The chooser's start over the drive list's drives: startFolder when it is given, is a folder
// and can be listed (the folder the field beside Browse shows), else currentFolder (the
// process's current folder), else the root of its drive, else currentFolder shown alone. The
// current folder is noted in driveFolders as the current folder of its drive.
ChooserStart chooserstart(std::vector<std::string> drives, const std::string& startFolder,
                          const std::string& currentFolder, DriveFolders& driveFolders);

}  // namespace dp
