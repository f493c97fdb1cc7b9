// SPDX-License-Identifier: GPL-3.0-or-later
// Folder values written on Windows, mapped through a small fake Wine prefix in a scratch
// folder: drive links, names in another letter case, missing drives and names, values that
// name no place, ".." at a drive's root, and which prefix a league's values go through.
#include "program/winefolders.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "io/files.h"
#include "io/text.h"
#include "program/privateprofile.h"
#include "program/settings.h"
#include "support/reporters.h"
#include "support/scratch.h"

namespace dp {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32

// A prefix as Wine makes it: dosdevices/c: -> ../drive_c, and the other links given.
void makeprefix(const std::string& prefix) {
    fs::create_directories(prefix + "/dosdevices");
    fs::create_directories(prefix + "/drive_c");
    fs::create_directory_symlink("../drive_c", prefix + "/dosdevices/c:");
}

class WineFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(io::resolvedpath(scratch.path(), root));
        root = io::withseparator(root);
        prefix = root + "game";
        makeprefix(prefix);
        const std::string c = prefix + "/drive_c/";
        fs::create_directories(c + "Program Files/League/Inbox");
        fs::create_directories(c + "Games/FB");
        fs::create_directories(c + "Data");
        fs::create_directories(c + "DATA");
        test::writefile(c + "notes.txt", "x");
        test::writefile(c + "Games/FB/spring.lge", "");
        // z: leads out of the prefix (Wine's z: is "/"); d: is a drive whose disc is gone.
        fs::create_directories(root + "outside/Shared");
        fs::create_directory_symlink(root + "outside", prefix + "/dosdevices/z:");
        fs::create_directory_symlink(root + "no-disc", prefix + "/dosdevices/d:");
    }

    test::ScratchFolder scratch;
    std::string root;
    std::string prefix;
};

TEST_F(WineFoldersTest, MapsAWindowsValueToTheFolderItNamesInThePrefix) {
    const std::string c = prefix + "/drive_c/";
    struct {
        const char* value;
        std::optional<std::string> expected;
    } const cases[] = {
        {"C:\\Program Files\\League\\Inbox\\", c + "Program Files/League/Inbox/"},
        // Letter case of the drive and of every name is Windows' own: ignored.
        {"c:\\PROGRAM FILES\\league\\INBOX\\", c + "Program Files/League/Inbox/"},
        // Kept as stored: no separator is added; '/' separates as '\' does.
        {"C:/Program Files/League/Inbox", c + "Program Files/League/Inbox"},
        {"C:\\", c},
        {"C:\\.\\Games\\\\FB\\", c + "Games/FB/"},
        {"C:\\Program Files\\..\\Games\\FB\\", c + "Games/FB/"},
        // ".." stops at the drive's root, as on Windows: never into the prefix above it.
        {"C:\\..\\..\\..\\Games\\FB\\", c + "Games/FB/"},
        {"C:\\..\\", c},
        {"C:\\..\\dosdevices\\", std::nullopt},
        {"C:\\..\\drive_c\\", std::nullopt},
        // The exact name first; else the first that differs only in case (byte order).
        {"C:\\Data\\", c + "Data/"},
        {"C:\\DATA\\", c + "DATA/"},
        {"C:\\data\\", c + "DATA/"},
        {"Z:\\shared\\", root + "outside/Shared/"},
        {"Z:\\", root + "outside/"},
        // Names nothing here: a missing drive, a drive whose link leads nowhere, a missing
        // name, a file where a folder should be.
        {"E:\\", std::nullopt},
        {"D:\\Leagues\\", std::nullopt},
        {"C:\\Program Files\\Nothing\\", std::nullopt},
        {"C:\\notes.txt\\", std::nullopt},
        // Names no place at all: a drive's current folder, the current drive's root, a share.
        {"C:", std::nullopt},
        {"C:Games\\FB\\", std::nullopt},
        {"\\Games\\FB\\", std::nullopt},
        {"\\\\server\\share\\", std::nullopt},
        {"1:\\Games\\", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(mapwinefolder(c.value, prefix), c.expected);
    }
    EXPECT_EQ(mapwinefolder("C:\\", ""), std::nullopt);
}

TEST_F(WineFoldersTest, TheLeaguesOwnPrefixComesBeforeWineprefixAndTheHomeFolders) {
    const std::string envprefix = root + "env";
    const std::string home = root + "home";
    makeprefix(envprefix);
    makeprefix(home + "/.wine");
    fs::create_directories(root + "elsewhere");
    fs::create_directories(root + "half/dosdevices");  // no drive_c: not a prefix
    test::writefile(root + "elsewhere/spring.lge", "");
    fs::create_symlink(prefix + "/drive_c/Games/FB/spring.lge", root + "elsewhere/linked.lge");
    const std::string inprefix = prefix + "/drive_c/Games/FB/spring.lge";
    const std::string outside = root + "elsewhere/spring.lge";

    struct {
        const char* name;
        std::string league;
        std::string variable;
        std::string homeFolder;
        std::string expected;  // the drive C: root the value "C:\" maps to
    } const cases[] = {
        {"league inside a prefix", inprefix, envprefix, home, prefix},
        {"league through a link into a prefix", root + "elsewhere/linked.lge", envprefix, home,
         prefix},
        {"league in the prefix's own folder", prefix + "/spring.lge", envprefix, home, prefix},
        {"WINEPREFIX", outside, envprefix, home, envprefix},
        {"WINEPREFIX with a trailing separator", outside, envprefix + "/", home, envprefix + "/"},
        {"WINEPREFIX not a prefix", outside, root + "half", home, home + "/.wine"},
        {"WINEPREFIX relative", outside, "env", home, home + "/.wine"},
        {"home's .wine", outside, "", home, home + "/.wine"},
        {"no prefix anywhere", outside, "", root + "elsewhere", ""},
        {"no league yet", "", envprefix, home, envprefix},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WineSearch search{c.variable, c.homeFolder};
        std::string folder;
        if (!c.league.empty()) {
            std::string resolved;
            ASSERT_TRUE(io::resolvedpath(c.league, resolved));
            folder = io::folderofpath(resolved);
        }
        EXPECT_EQ(wineprefixfor(folder, search), c.expected);
        const std::optional<std::string> mapped = storedfolderhere("C:\\", c.league, search);
        if (c.expected.empty()) {
            EXPECT_EQ(mapped, std::nullopt);
        } else {
            std::string drive;
            ASSERT_TRUE(io::resolvedpath(c.expected + "/drive_c", drive));
            EXPECT_EQ(mapped, io::withseparator(drive));
        }
    }
}

// A prefix above the league counts only when it and its dosdevices are the user's (or root's)
// and nobody else may write in them: one that another user planted there is passed by, and the
// user's own prefix ($WINEPREFIX here) maps the values instead. The user's own prefix above the
// league is the control.
TEST_F(WineFoldersTest, APrefixThatIsNotTheUsersOwnIsPassedBy) {
    constexpr uid_t kOtherUser = 65534;  // plays another user
    const auto giveaway = [](const std::string& path) {
        ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
    };
    struct {
        const char* name;
        bool giveswaytoanother;  // needs root
        std::function<void(const std::string& above)> change;
        bool counts;
    } const cases[] = {
        {"the user's own prefix", false, [](const std::string&) {}, true},
        {"another user's prefix", true,
         [&](const std::string& above) {
             giveaway(above + "/dosdevices");
             giveaway(above + "/drive_c");
             giveaway(above);
         },
         false},
        {"a prefix whose dosdevices are another user's", true,
         [&](const std::string& above) { giveaway(above + "/dosdevices"); }, false},
        {"a prefix others may write in", false,
         [](const std::string& above) { fs::permissions(above, fs::perms::all); }, false},
        {"dosdevices the group may write in", false,
         [](const std::string& above) {
             fs::permissions(above + "/dosdevices", fs::perms::group_write, fs::perm_options::add);
         },
         false},
    };
    int skipped = 0;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.giveswaytoanother && ::geteuid() != 0) {
            ++skipped;
            continue;
        }
        // A shared folder of leagues that holds a prefix, and the user's own folder in it.
        const std::string above = root + "shared" + std::to_string(++index);
        makeprefix(above);
        fs::create_directories(above + "/drive_c/Leagues");
        fs::create_directories(above + "/pat");
        const std::string league = above + "/pat/spring.lge";
        test::writefile(league, "");
        c.change(above);
        const WineSearch search{prefix, ""};
        EXPECT_EQ(wineprefixfor(above + "/pat", search), c.counts ? above : prefix);
        std::string drive;
        ASSERT_TRUE(io::resolvedpath((c.counts ? above : prefix) + "/drive_c", drive));
        EXPECT_EQ(storedfolderhere("C:\\", league, search), io::withseparator(drive));
    }
    if (skipped > 0) {
        GTEST_SKIP() << skipped << " cases need root to give folders to another user";
    }
}

TEST_F(WineFoldersTest, LinuxValuesAreTakenAsTheyAre) {
    const WineSearch search{prefix, ""};
    for (const char* value : {"/home/pat/inbox/", "inbox/", "relative\\name/", "", "/C:\\x\\"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(storedfolderhere(value, prefix + "/drive_c/Games/FB/spring.lge", search),
                  std::string(value));
    }
}

// A settings file brought over from Windows: its folders come back as the prefix's folders,
// and a folder that maps nowhere counts as not set, so the folder in use is kept and stored.
TEST_F(WineFoldersTest, RestoringALeagueMapsItsWindowsFolders) {
    const std::string path = root + "depthpost.ini";
    test::writefile(path,
                    "[league:spring]\r\n"
                    "validinpath=yes\r\ninpath=C:\\PROGRAM FILES\\League\\inbox\\\r\n"
                    "validoutpath=yes\r\noutpath=E:\\Outbox\\\r\n"
                    "validlastteam=yes\r\nlastteam=1\r\n");
    test::RecordingReporter reporter;
    Settings settings(path, reporter, WineSearch{"", ""});
    ProgramState state;
    state.league.leagueName = "Spring";
    state.league.leagueFilePath = prefix + "/drive_c/Games/FB/spring.lge";
    state.league.teamList = {"One", "Two"};
    state.inputFolder = "/current/in/";
    state.outputFolder = "/current/out/";
    settings.restoreleaguesettings(state, [](int) {});

    EXPECT_EQ(state.inputFolder, prefix + "/drive_c/Program Files/League/Inbox/");
    EXPECT_EQ(state.outputFolder, "/current/out/");
    EXPECT_EQ(getprivateprofilestring("league:spring", "outpath", "", 4096, path), "/current/out/");
    EXPECT_EQ(state.selectedPosition, 0);
    EXPECT_TRUE(reporter.boxes.empty());
}

#else

TEST(WineFolders, WindowsValuesAreNativeOnWindows) {
    EXPECT_EQ(storedfolderhere("C:\\Leagues\\", "C:\\Leagues\\spring.lge", WineSearch{}),
              std::string("C:\\Leagues\\"));
}

#endif

}  // namespace
}  // namespace dp
