// SPDX-License-Identifier: GPL-3.0-or-later
// places.h on Linux: /proc/self/exe, $HOME and the password database, the XDG variables.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "io/places.h"
#include "io/text.h"

namespace dp::io {
namespace fs = std::filesystem;

std::string programfolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return currentfolder();
    return withseparator(exe.parent_path().string());
}

std::string homefolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return withseparator(std::string(home));
    if (const passwd* user = ::getpwuid(::getuid());
        user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        return withseparator(std::string(user->pw_dir));
    }
    return std::string();
}

namespace {

// $variable + "DepthPost/" when the variable holds an absolute path, else the home folder +
// fallback + "DepthPost/"; empty without a home folder.
std::string userfolder(const char* variable, const char* fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return withseparator(std::string(xdg)) + "DepthPost/";
    const std::string home = homefolder();
    if (home.empty()) return std::string();
    return home + fallback + "DepthPost/";
}

}  // namespace

std::string userdatafolder() {
    return userfolder("XDG_DATA_HOME", ".local/share/");
}

std::string userconfigfolder() {
    return userfolder("XDG_CONFIG_HOME", ".config/");
}

std::string systemfolderofdrive(const std::string& drive) {
    return drive;
}

std::vector<std::string> systemprogramfolders() {
    // Where packages put programs and their files; a user's own copy lies elsewhere (his home
    // folder, a scratch folder, a removable disk).
    return {"/usr/",    "/opt/", "/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/",
            "/libx32/", "/etc/", "/var/", "/snap/", "/nix/", "/gnu/",   "/app/"};
}

}  // namespace dp::io
