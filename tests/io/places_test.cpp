// SPDX-License-Identifier: GPL-3.0-or-later
// The user's places as each system gives them: on Linux the XDG folders and the home folder from
// $HOME or the password database, on Windows the shell's folders.
#include "io/places.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>

#include "io/text.h"

namespace dp::io {
namespace {

#ifndef _WIN32
// The data and configuration folders: each from its own variable when that is absolute, else
// under the home folder.
struct UserFolderCase {
    const char* variable;
    std::string (*folder)();
    const char* underHome;
};
constexpr UserFolderCase kUserFolders[] = {
    {"XDG_DATA_HOME", userdatafolder, ".local/share/DepthPost/"},
    {"XDG_CONFIG_HOME", userconfigfolder, ".config/DepthPost/"},
};

TEST(UserFolders, UseTheirVariableWhenAbsoluteElseTheHomeFolder) {
    for (const UserFolderCase& c : kUserFolders) {
        SCOPED_TRACE(c.variable);
        ::setenv(c.variable, "/some/where", 1);
        EXPECT_EQ(c.folder(), "/some/where/DepthPost/");
        ::setenv(c.variable, "relative", 1);
        ::setenv("HOME", "/home/u", 1);
        EXPECT_EQ(homefolder(), "/home/u/");
        EXPECT_EQ(c.folder(), std::string("/home/u/") + c.underHome);
        ::unsetenv(c.variable);
    }
}

TEST(UserFolders, WithoutHomeAreTheUsersHomeFromThePasswordDatabaseNeverTmp) {
    const char* saved = std::getenv("HOME");
    const std::string home = saved != nullptr ? saved : "";
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(value == nullptr ? "HOME unset" : value);
        if (value == nullptr) {
            ::unsetenv("HOME");
        } else {
            ::setenv("HOME", value, 1);
        }
        EXPECT_EQ(homefolder(), withseparator(user->pw_dir));
        for (const UserFolderCase& c : kUserFolders) {
            ::unsetenv(c.variable);
            EXPECT_EQ(c.folder(), withseparator(user->pw_dir) + c.underHome);
        }
    }
    if (saved != nullptr) ::setenv("HOME", home.c_str(), 1);
}

#else
// Windows keeps the user's folders where the shell says: the data folder and the
// configuration folder are the same folder, DepthPost's under the local application data.
TEST(UserFolders, AreDepthPostsFolderInTheLocalApplicationData) {
    const std::string folder = userdatafolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(isabsolutepath(folder)) << folder;
    EXPECT_EQ(nameofpath(folderofpath(folder)), "DepthPost") << folder;
    EXPECT_EQ(folder.back(), '\\') << folder;
    EXPECT_EQ(userconfigfolder(), folder);
    EXPECT_TRUE(isabsolutepath(homefolder())) << homefolder();
}

#endif  // _WIN32

}  // namespace
}  // namespace dp::io
