// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scratch.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "io/text.h"
#include "league/leaguefile.h"

namespace dp::test {

#ifdef _WIN32
// A new folder of a name nobody has yet; the path in UTF-8 with a trailing '\\'.
ScratchFolder::ScratchFolder() {
    std::mt19937_64 random{std::random_device{}() ^ ::GetCurrentProcessId()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "depthpost-test-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) {
            const std::u8string utf8 = folder.u8string();
            path_ = std::string(utf8.begin(), utf8.end()) + "\\";
            return;
        }
    }
    std::abort();
}
#else
ScratchFolder::ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "depthpost-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern + "/";
}
#endif

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // Make everything removable again (tests take away permissions).
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

std::string ScratchFolder::file(const std::string& name) const {
    std::string path = path_ + name;
#ifdef _WIN32
    for (std::size_t at = path_.size(); at < path.size(); ++at) {
        if (path[at] == '/') path[at] = '\\';
    }
#endif
    return path;
}

bool samepath(const std::string& a, const std::string& b) {
#ifdef _WIN32
    return io::sameignoringcase(a, b);
#else
    return a == b;
#endif
}

std::uint64_t fileidentity(const std::string& path) {
#ifdef _WIN32
    const std::filesystem::path wide(std::u8string(path.begin(), path.end()));
    const HANDLE handle = ::CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    return known ? (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow : 0;
#else
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
#endif
}

void writefile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

namespace {
bool iswholeentry(const std::string& name) {
    return name.size() == 10 && name.starts_with("run-") &&
           std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::vector<std::string> backupfolderfiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || !name.ends_with(".history")) {
            names.push_back(name);
            continue;
        }
        for (const auto& inner : std::filesystem::directory_iterator(entry.path(), error)) {
            const std::string innerName = inner.path().filename().string();
            if (!iswholeentry(innerName)) names.push_back(name + "/" + innerName);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> historyentries(const std::string& folder, const std::string& name) {
    std::vector<std::string> names;
    std::error_code error;
    const std::filesystem::path history = std::filesystem::path(folder) / (name + ".history");
    for (const auto& entry : std::filesystem::directory_iterator(history, error)) {
        const std::string entryName = entry.path().filename().string();
        if (iswholeentry(entryName)) names.push_back(entryName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> foldersnapshot(const std::string& folder) {
    std::map<std::string, std::string> snapshot;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink(error)) {
            snapshot[name] = "<link>";
        } else if (entry.is_directory(error)) {
            snapshot[name] = "<folder>";
        } else if (entry.is_regular_file(error)) {
            snapshot[name] = readfile(entry.path().string());
        } else {
            snapshot[name] = "<other>";
        }
    }
    return snapshot;
}

#ifdef _WIN32
std::string winezpath(const std::string& path) {
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unixname = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixname == nullptr) return {};
    char* name = unixname(std::filesystem::path(std::u8string(path.begin(), path.end())).c_str());
    if (name == nullptr) return {};
    std::string z = "Z:" + std::string(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    std::replace(z.begin(), z.end(), '/', '\\');
    return z;
}
#endif

bool fileexists(const std::string& path) {
    return std::filesystem::exists(path);
}

#ifdef _WIN32
// The process's handles: files, and a few of the system's that stay the same between two looks.
int openfiledescriptors() {
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return static_cast<int>(count);
}
#else
int openfiledescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
        ::closedir(dir);
        --count;  // the listing's own descriptor
    }
    return count;
}
#endif

LeagueFileBuilder TestLeague::leaguebuilder() const {
    LeagueFileBuilder builder(formatVersion);
    builder.title(title).sizecode(sizeCode);
    for (const TestTeam& team : teams) builder.teamchunk(team.number, team.name);
    for (const TestTeam& team : teams)
        builder.rosterchunk(team.number, team.key, team.ids, team.jerseys);
    return builder;
}

PlayerFileBuilder TestLeague::playerbuilder() const {
    PlayerFileBuilder builder(recordSize());
    builder.substitution(shuffledsubstitution(substitutionSeed));
    for (const TestPlayer& p : players) builder.player({p.id, p.position, p.first, p.last});
    return builder;
}

std::string TestLeague::write(const std::string& folder, const std::string& name) const {
    writefile(folder + name + ".lge", leaguebuilder().bytes());
    writefile(folder + name + ".pyr", playerbuilder().bytes());
    return folder + name + ".lge";
}

TestLeague standardleague(int formatVersion, int teams, int filled) {
    TestLeague league;
    league.formatVersion = formatVersion;
    league.sizeCode = static_cast<std::uint8_t>(teams <= 8 ? 0 : sizecodeofteamcount(teams));
    for (int t = 1; t <= teams; ++t) {
        TestTeam team;
        team.number = t;
        team.name = "Team " + std::to_string(t);
        team.key = static_cast<std::uint8_t>(t * 37 + 11);
        for (int s = 1; s <= filled && s <= kSlots; ++s) {
            const auto id = static_cast<std::uint16_t>(100 + (t - 1) * filled + s - 1);
            team.ids[static_cast<std::size_t>(s - 1)] = id;
            team.jerseys[static_cast<std::size_t>(s - 1)] = static_cast<std::uint8_t>(s);
            league.players.push_back({id, static_cast<std::uint8_t>(s % 15),
                                      "First" + std::to_string(t) + "_" + std::to_string(s),
                                      "Last" + std::to_string(t) + "_" + std::to_string(s)});
        }
        league.teams.push_back(team);
    }
    return league;
}

}  // namespace dp::test
