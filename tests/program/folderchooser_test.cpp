// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser's rules without its window: which mounted file systems are drives, which
// drive holds a folder, the tree of parents, the subfolder listing, each drive's current folder
// and where the chooser starts.
#include "program/folderchooser.h"

#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"
#include "support/scratch.h"

namespace dp {
namespace {

using Strings = std::vector<std::string>;

TEST(FolderChooserTest, DrivesAreTheMountedFileSystemsThatHoldFolders) {
    const std::string mounts =
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda2 / ext4 rw 0 0\n"
        "overlay / overlay rw 0 0\n"
        "devpts /dev/pts devpts rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw 0 0\n"
        "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "tmpfs /mnt/ram tmpfs rw 0 0\n"
        "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
        "/dev/sda1 /boot/efi vfat rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"
        "/dev/loop0 /snap/core/123 squashfs ro 0 0\n"
        "ann@far:/ /home/ann/far fuse.sshfs rw 0 0\n"
        "/dev/sdb1 /media/ann/USB\\040STICK vfat rw 0 0\n"
        "garbage\n";
    const std::vector<MountEntry> entries = parsemounts(mounts);
    ASSERT_EQ(entries.size(), 17u);
    EXPECT_EQ(entries.back().mountPoint, "/media/ann/USB STICK");
    EXPECT_EQ(entries.back().type, "vfat");

    EXPECT_EQ(drivesofmounts(entries), (Strings{"/", "/boot/efi", "/home", "/home/ann/far",
                                                "/media/ann/USB STICK", "/tmp"}));
    // "/" is a drive even when the table does not list it.
    EXPECT_EQ(drivesofmounts(parsemounts("/dev/sdb1 /data ext4 rw 0 0\n")),
              (Strings{"/", "/data"}));
}

TEST(FolderChooserTest, AFolderBelongsToTheInnermostDriveAboveIt) {
    const Strings mounts{"/", "/home", "/home/ann/far"};
    const Strings letters{"C:\\", "D:\\"};
    const struct {
        io::PathStyle style;
        const char* folder;
        const char* drive;
    } cases[] = {
        {io::PathStyle::posix, "/", "/"},
        {io::PathStyle::posix, "/etc", "/"},
        {io::PathStyle::posix, "/home", "/home"},
        {io::PathStyle::posix, "/home/", "/home"},
        {io::PathStyle::posix, "/home/ann", "/home"},
        {io::PathStyle::posix, "/home/ann/far/docs", "/home/ann/far"},
        {io::PathStyle::posix, "/homework", "/"},  // a drive's name is not just a prefix
        {io::PathStyle::windows, "C:\\", "C:\\"},
        {io::PathStyle::windows, "D:\\Leagues\\spring", "D:\\"},
        {io::PathStyle::windows, "d:/leagues", "D:\\"},  // letter case and '/' do not count
        // Not on a listed drive: its own root, so that the list can show it.
        {io::PathStyle::windows, "E:\\x", "E:\\"},
        {io::PathStyle::windows, "\\\\server\\share\\league", "\\\\server\\share\\"},
    };
    for (const auto& c : cases) {
        const Strings& drives = c.style == io::PathStyle::posix ? mounts : letters;
        EXPECT_EQ(driveoffolder(drives, c.folder, c.style), c.drive) << c.folder;
    }
}

TEST(FolderChooserTest, TheTreeRunsFromTheDriveDownToTheOpenFolder) {
    const struct {
        io::PathStyle style;
        const char* drive;
        const char* folder;
        Strings chain;
    } cases[] = {
        {io::PathStyle::posix, "/", "/", {"/"}},
        {io::PathStyle::posix, "/", "/home/ann", {"/", "/home", "/home/ann"}},
        {io::PathStyle::posix, "/home", "/home/ann/x/", {"/home", "/home/ann", "/home/ann/x"}},
        {io::PathStyle::posix, "/home/", "/home", {"/home"}},
        // On Linux a '\' is part of a name.
        {io::PathStyle::posix, "/", "/a\\b", {"/", "/a\\b"}},
        {io::PathStyle::windows, "C:\\", "C:\\", {"C:\\"}},
        {io::PathStyle::windows,
         "C:\\",
         "C:\\Users\\ann\\",
         {"C:\\", "C:\\Users", "C:\\Users\\ann"}},
        {io::PathStyle::windows, "C:\\", "C:/Users/ann", {"C:\\", "C:\\Users", "C:\\Users\\ann"}},
        {io::PathStyle::windows,
         "\\\\server\\share\\",
         "\\\\server\\share\\league",
         {"\\\\server\\share\\", "\\\\server\\share\\league"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderchain(c.drive, c.folder, c.style), c.chain) << c.folder;
    }
    const struct {
        io::PathStyle style;
        const char* folder;
        const char* shown;
    } paths[] = {
        {io::PathStyle::posix, "/", "/"},
        {io::PathStyle::posix, "/home/ann//", "/home/ann"},
        {io::PathStyle::windows, "C:\\", "C:\\"},  // a drive's root keeps its separator
        {io::PathStyle::windows, "C:/", "C:\\"},
        {io::PathStyle::windows, "C:\\Users\\ann\\", "C:\\Users\\ann"},
        {io::PathStyle::windows, "\\\\server\\share\\", "\\\\server\\share\\"},
    };
    for (const auto& p : paths) EXPECT_EQ(chooserpath(p.folder, p.style), p.shown) << p.folder;
}

TEST(FolderChooserTest, SubfoldersAreListedWithoutHiddenOnesOrFiles) {
    test::ScratchFolder scratch;
    for (const char* folder : {"b", "a", ".hidden", "a/deeper"}) {
        std::filesystem::create_directories(scratch.file(folder));
    }
    test::writefile(scratch.file("file.lge"), "x");
#ifdef _WIN32
    // Links to folders need rights a user rarely has on Windows: an ordinary folder instead.
    std::filesystem::create_directory(scratch.file("link"));
#else
    std::filesystem::create_directory_symlink(scratch.file("b"), scratch.file("link"));
#endif

    Strings names;
    ASSERT_TRUE(visiblesubfolders(scratch.path(), names));
    EXPECT_EQ(names, (Strings{"a", "b", "link"}));

    const Status missing = visiblesubfolders(scratch.file("gone"), names);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find(scratch.file("gone")), std::string::npos);
    EXPECT_TRUE(names.empty());
}

TEST(FolderChooserTest, EachDriveKeepsTheFolderLastCurrentOnIt) {
    test::ScratchFolder scratch;
    const std::string drive = chooserpath(scratch.file("drive"));
    for (const char* folder : {"a", "drive/x"})
        std::filesystem::create_directories(scratch.file(folder));
    const std::string root = driveoffolder({}, scratch.path());  // "/" or "C:\\"
    const Strings drives{root, drive};
    const std::string a = chooserpath(scratch.file("a"));
    const std::string x = chooserpath(scratch.file("drive/x"));

    DriveFolders folders;
    EXPECT_EQ(folders.currentfolderof(drives, drive), drive);  // nothing noted: its mount point
    folders.notecurrentfolder(io::withseparator(a));
    folders.notecurrentfolder(x);
    EXPECT_EQ(folders.currentfolderof(drives, root), a);
    EXPECT_EQ(folders.currentfolderof(drives, drive), x);

    // A folder that is gone no longer counts.
    std::filesystem::remove(x);
    EXPECT_EQ(folders.currentfolderof(drives, drive), drive);
}

// Where the chooser opens: the start folder when it can be listed, else the current folder,
// else the root of its drive, else the current folder alone; a start on no listed drive brings
// its root into the list.
TEST(FolderChooserTest, TheChooserStartsAtTheFirstFolderItCanList) {
    test::ScratchFolder scratch;
    for (const char* folder : {"a/sub1", "a/sub2", "a/.hidden", "drive/x/y"}) {
        std::filesystem::create_directories(scratch.file(folder));
    }
    test::writefile(scratch.file("file"), "not a folder");
    const std::string root = driveoffolder({}, scratch.path());  // "/" or "C:\"
    const std::string drive = chooserpath(scratch.file("drive"));
    const std::string a = chooserpath(scratch.file("a"));
    const std::string x = chooserpath(scratch.file("drive/x"));
    const std::string nodrive = chooserpath(scratch.file("nodrive"));
    struct Case {
        const char* what;
        Strings drives;
        std::string start;    // the field's folder
        std::string current;  // the process's current folder
        Strings startDrives;  // the drive list afterwards
        std::size_t drive;
        std::string folder;
        bool listed;
        Strings names;
    };
    const Case cases[] = {
        {"the start folder, on its drive",
         {root, drive},
         scratch.file("drive/x"),
         a,
         {root, drive},
         1,
         x,
         true,
         {"y"}},
        {"no start folder: the current folder",
         {root, drive},
         "",
         a,
         {root, drive},
         0,
         a,
         true,
         {"sub1", "sub2"}},
        {"a start folder that is not there: the current folder",
         {root, drive},
         scratch.file("gone"),
         a,
         {root, drive},
         0,
         a,
         true,
         {"sub1", "sub2"}},
        {"a start folder that is a file: the current folder",
         {root, drive},
         scratch.file("file"),
         a,
         {root, drive},
         0,
         a,
         true,
         {"sub1", "sub2"}},
        {"a start folder on no listed drive: its root joins the list",
         {drive},
         scratch.file("a"),
         x,
         {drive, root},
         1,
         a,
         true,
         {"sub1", "sub2"}},
        {"a current folder that is gone: the root of its drive",
         {root, drive},
         "",
         chooserpath(scratch.file("drive/gone")),
         {root, drive},
         1,
         drive,
         true,
         {"x"}},
        {"nothing listed: the current folder alone",
         {root, nodrive},
         "",
         chooserpath(scratch.file("nodrive/gone")),
         {root, nodrive},
         1,
         chooserpath(scratch.file("nodrive/gone")),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriveFolders folders;
        const ChooserStart start = chooserstart(c.drives, c.start, c.current, folders);
        EXPECT_EQ(start.drives, c.startDrives);
        EXPECT_EQ(start.drive, c.drive);
        EXPECT_EQ(start.folder, c.folder);
        EXPECT_EQ(start.listed, c.listed);
        EXPECT_EQ(start.names, c.names);
    }
    // The current folder is its drive's current folder from then on.
    DriveFolders folders;
    (void)chooserstart({root, drive}, scratch.file("drive/x"), io::withseparator(a), folders);
    EXPECT_EQ(folders.currentfolderof({root, drive}, root), a);
}

#ifdef _WIN32
// The machine's drive letters, and a drive that this run has not been on yet opens at the
// folder the system remembers as current on it (a program inherits these from the one that
// started it), not at its root.
TEST(FolderChooserTest, WindowsDrivesOpenAtTheFolderTheSystemRemembers) {
    const Strings drives = machinedrives();
    const std::string here = chooserpath(io::currentfolder());
    const std::string home = driveoffolder(drives, here);
    EXPECT_NE(std::find(drives.begin(), drives.end(), home), drives.end()) << here;
    for (const std::string& drive : drives) {
        EXPECT_EQ(drive.size(), 3u) << drive;
        EXPECT_EQ(drive.substr(1), ":\\") << drive;
    }
    // The process's current folder is its drive's current folder.
    EXPECT_EQ(DriveFolders{}.currentfolderof(drives, home), here);

    // Another drive with a folder on it.
    std::string other, folder;
    for (const std::string& drive : drives) {
        Strings names;
        if (drive == home || !visiblesubfolders(drive, names) || names.empty()) continue;
        other = drive;
        folder = drive + names.front();
        break;
    }
    if (other.empty()) GTEST_SKIP() << "no second drive with a folder";
    const std::wstring variable = L"=" + std::wstring(1, static_cast<wchar_t>(other[0])) + L":";
    ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), nullptr) ||
                ::GetLastError() == ERROR_ENVVAR_NOT_FOUND);
    EXPECT_EQ(DriveFolders{}.currentfolderof(drives, other), other);
    const std::wstring wide =
        std::filesystem::path(std::u8string(folder.begin(), folder.end())).wstring();
    ASSERT_TRUE(::SetEnvironmentVariableW(variable.c_str(), wide.c_str()));
    EXPECT_TRUE(test::samepath(DriveFolders{}.currentfolderof(drives, other), folder));
    // A folder noted in this run comes first; one that is gone does not count.
    DriveFolders noted;
    noted.notecurrentfolder(other);
    EXPECT_EQ(noted.currentfolderof(drives, other), other);
    ::SetEnvironmentVariableW(variable.c_str(), (wide + L"\\depthpost-gone").c_str());
    EXPECT_EQ(DriveFolders{}.currentfolderof(drives, other), other);
    ::SetEnvironmentVariableW(variable.c_str(), nullptr);
}
#endif

}  // namespace
}  // namespace dp
