// SPDX-License-Identifier: GPL-3.0-or-later
// Where both programs keep their files: beside the program only in a copy the user unpacked
// into a folder of his own; for an installed program, whoever runs it (root too), in the user's
// configuration and data folders, with the working folders starting in his home folder.
#include "program/programplaces.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "io/files.h"
#include "io/places.h"
#include "io/text.h"

namespace dp {
namespace {

struct PlacesCase {
    const char* what;
    const char* programFolder;
    bool own;  // the user's own folder, which he may write
    bool portable;
};

constexpr PlacesCase kLinuxPlaces[] = {
    {"installed, run by a user", "/usr/bin/", false, false},
    {"installed, run by root", "/usr/bin/", true, false},
    {"installed into /usr/local by root", "/usr/local/bin/", true, false},
    {"an installed bundle under /opt, run by root", "/opt/depthpost/bin/", true, false},
    {"a copy in the user's home folder", "/home/u/games/depthpost/", true, true},
    {"a copy the user cannot write (another user's)", "/home/other/depthpost/", false, false},
    {"a copy on a removable disk", "/media/u/stick/depthpost/", true, true},
    {"a folder whose name only starts like a system folder", "/usrdata/depthpost/", true, true},
    {"a copy unpacked into a scratch folder", "/tmp/x/usr/bin/", true, true},
};

// Wine lets every program write into Program Files, and so does Windows an administrator's.
constexpr PlacesCase kWindowsPlaces[] = {
    {"installed, run by a user", "C:\\Program Files\\DepthPost\\", false, false},
    {"installed, run by an administrator", "C:\\Program Files\\DepthPost\\", true, false},
    {"installed, named in other letter case and with '/'", "c:/PROGRAM FILES/DepthPost/", true,
     false},
    {"a 32-bit program folder", "C:\\Program Files (x86)\\DepthPost\\", true, false},
    {"the system's own folder", "C:\\Windows\\System32\\", true, false},
    {"a folder whose name only starts like Program Files", "C:\\Program Files Old\\DepthPost\\",
     true, true},
    {"a copy on another drive", "D:\\Games\\DepthPost\\", true, true},
    {"a copy in the user's own folders", "C:\\Users\\u\\Desktop\\DepthPost\\", true, true},
    {"a copy on a network share", "\\\\server\\league\\DepthPost\\", true, true},
    {"a copy the user cannot write", "D:\\Shared\\DepthPost\\", false, false},
};

struct PlacesOfStyle {
    io::PathStyle style;
    std::vector<std::string> systemFolders;
    const char* home;
    const char* config;
    const char* data;
    const PlacesCase* begin;
    const PlacesCase* end;
};

TEST(ProgramPlaces, PortableOnlyInAWritableFolderOutsideTheSystemFolders) {
    const PlacesOfStyle styles[] = {
        {io::PathStyle::posix,
         {"/usr/", "/opt/", "/bin/", "/sbin/", "/lib/", "/etc/", "/var/"},
         "/home/u/",
         "/home/u/.config/DepthPost/",
         "/home/u/.local/share/DepthPost/",
         std::begin(kLinuxPlaces),
         std::end(kLinuxPlaces)},
        {io::PathStyle::windows,
         {"C:\\Program Files\\", "C:\\Program Files (x86)\\", "C:\\Windows\\"},
         "C:\\Users\\u\\",
         "C:\\Users\\u\\AppData\\Local\\DepthPost\\",
         "C:\\Users\\u\\AppData\\Local\\DepthPost\\",
         std::begin(kWindowsPlaces),
         std::end(kWindowsPlaces)},
    };
    for (const PlacesOfStyle& style : styles) {
        for (const PlacesCase* c = style.begin; c != style.end; ++c) {
            SCOPED_TRACE(c->what);
            ProgramSite site;
            site.programFolder = c->programFolder;
            site.programFolderOwn = c->own;
            site.systemFolders = style.systemFolders;
            site.style = style.style;
            site.homeFolder = style.home;
            site.configFolder = style.config;
            site.dataFolder = style.data;
            const ProgramPlaces places = placesof(site);
            EXPECT_EQ(places.portable, c->portable);
            if (c->portable) {
                const std::string folder = c->programFolder;
                EXPECT_EQ(places.startFolder, folder);
                EXPECT_EQ(places.settingsPath, folder + "depthpost.ini");
                EXPECT_EQ(places.dataFolder, folder);
            } else {
                EXPECT_EQ(places.startFolder, style.home);
                EXPECT_EQ(places.settingsPath, std::string(style.config) + "depthpost.ini");
                EXPECT_EQ(places.dataFolder, style.data);
            }
        }
    }
}

#ifdef _WIN32
// The system names its program folders: a copy in the first of them stays installed even where
// the probe finds the folder writable.
TEST(ProgramPlaces, WindowsNamesItsProgramFolders) {
    const std::vector<std::string> folders = io::systemprogramfolders();
    ASSERT_GE(folders.size(), 2u);
    for (const std::string& folder : folders) {
        EXPECT_TRUE(io::isabsolutepath(folder)) << folder;
        EXPECT_TRUE(io::isfolder(folder)) << folder;
        EXPECT_EQ(folder.back(), '\\') << folder;
    }
    ProgramSite site;
    site.programFolder = folders.front() + "DepthPost\\";
    site.programFolderOwn = true;
    site.systemFolders = folders;
    EXPECT_FALSE(placesof(site).portable);
}
#endif

// Without a home folder there is no configuration or data folder: no settings file and no
// backups, rather than files in a shared folder.
TEST(ProgramPlaces, WithoutUserFoldersNothingIsKept) {
    ProgramSite site;
    site.programFolder = "/usr/bin/";
    site.homeFolder = "/";
    const ProgramPlaces places = placesof(site);
    EXPECT_FALSE(places.portable);
    EXPECT_TRUE(places.settingsPath.empty());
    EXPECT_TRUE(places.dataFolder.empty());
}

}  // namespace
}  // namespace dp
