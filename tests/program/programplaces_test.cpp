// SPDX-License-Identifier: GPL-3.0-or-later
// Where both programs keep their files: beside the program only in a copy the user unpacked
// into a folder of his own; for an installed program, whoever runs it (root too), in the user's
// configuration and data folders, with the working folders starting in his home folder.
#include "program/programplaces.h"

#include <gtest/gtest.h>

namespace dp {
namespace {

struct PlacesCase {
    const char* what;
    const char* programFolder;
    bool writable;
    bool portable;
};

constexpr PlacesCase kPlaces[] = {
    {"installed, run by a user", "/usr/bin/", false, false},
    {"installed, run by root", "/usr/bin/", true, false},
    {"installed into /usr/local by root", "/usr/local/bin/", true, false},
    {"an installed bundle under /opt, run by root", "/opt/depthpost/bin", true, false},
    {"a copy in the user's home folder", "/home/u/games/depthpost/", true, true},
    {"a copy the user cannot write (another user's)", "/home/other/depthpost/", false, false},
    {"a copy on a removable disk", "/media/u/stick/depthpost/", true, true},
    {"a folder whose name only starts like a system folder", "/usrdata/depthpost/", true, true},
    {"a copy unpacked into a scratch folder", "/tmp/x/usr/bin/", true, true},
};

TEST(ProgramPlaces, PortableOnlyInAWritableFolderOutsideTheSystemFolders) {
    for (const PlacesCase& c : kPlaces) {
        SCOPED_TRACE(c.what);
        ProgramSite site;
        site.programFolder = c.programFolder;
        site.programFolderWritable = c.writable;
        site.homeFolder = "/home/u/";
        site.configFolder = "/home/u/.config/DepthPost/";
        site.dataFolder = "/home/u/.local/share/DepthPost/";
        const ProgramPlaces places = placesof(site);
        EXPECT_EQ(places.portable, c.portable);
        if (c.portable) {
            const std::string folder = c.programFolder;
            EXPECT_EQ(places.startFolder, folder);
            EXPECT_EQ(places.settingsPath, folder + "depthpost.ini");
            EXPECT_EQ(places.dataFolder, folder);
        } else {
            EXPECT_EQ(places.startFolder, "/home/u/");
            EXPECT_EQ(places.settingsPath, "/home/u/.config/DepthPost/depthpost.ini");
            EXPECT_EQ(places.dataFolder, "/home/u/.local/share/DepthPost/");
        }
    }
}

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
