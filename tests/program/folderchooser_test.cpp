// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser's rules without its window: which mounted file systems are drives, which
// drive holds a folder, the tree of parents, the subfolder listing and each drive's current
// folder.
#include "program/folderchooser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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
    const Strings drives{"/", "/home", "/home/ann/far"};
    const struct {
        const char* folder;
        const char* drive;
    } cases[] = {
        {"/", "/"},          {"/etc", "/"},          {"/home", "/home"},
        {"/home/", "/home"}, {"/home/ann", "/home"}, {"/home/ann/far/docs", "/home/ann/far"},
        {"/homework", "/"},  // a drive's name is not just a prefix
    };
    for (const auto& c : cases) EXPECT_EQ(driveoffolder(drives, c.folder), c.drive) << c.folder;
}

TEST(FolderChooserTest, TheTreeRunsFromTheDriveDownToTheOpenFolder) {
    const struct {
        const char* drive;
        const char* folder;
        Strings chain;
    } cases[] = {
        {"/", "/", {"/"}},
        {"/", "/home/ann", {"/", "/home", "/home/ann"}},
        {"/home", "/home/ann/x/", {"/home", "/home/ann", "/home/ann/x"}},
        {"/home/", "/home", {"/home"}},
    };
    for (const auto& c : cases) EXPECT_EQ(folderchain(c.drive, c.folder), c.chain) << c.folder;
    EXPECT_EQ(chooserpath("/"), "/");
    EXPECT_EQ(chooserpath("/home/ann//"), "/home/ann");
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
    const Strings drives{"/", drive};
    const std::string a = chooserpath(scratch.file("a"));
    const std::string x = drive + "/x";

    DriveFolders folders;
    EXPECT_EQ(folders.currentfolderof(drives, drive), drive);  // nothing noted: its mount point
    folders.notecurrentfolder(a + "/");
    folders.notecurrentfolder(x);
    EXPECT_EQ(folders.currentfolderof(drives, "/"), a);
    EXPECT_EQ(folders.currentfolderof(drives, drive), x);

    // A folder that is gone no longer counts.
    std::filesystem::remove(x);
    EXPECT_EQ(folders.currentfolderof(drives, drive), drive);
}

}  // namespace
}  // namespace dp
