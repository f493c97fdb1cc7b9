// SPDX-License-Identifier: GPL-3.0-or-later
// The plain work of depthpost-cli's commands, done by a small process of its own with bare
// system calls, as the baselines the command benchmarks are measured against:
//   plainwork read FILE...            reads every file whole
//   plainwork write FILE BYTES        writes BYTES zero bytes to FILE the safe way (a temporary
//                                     file, flushed, renamed over FILE, the folder flushed)
//   plainwork list FOLDER PREFIX N    lists FOLDER and counts the regular files named PREFIX
//                                     followed by N characters
//   plainwork restore FROM TO ...     for each pair, writes FROM's bytes over TO in place, cuts
//                                     and flushes TO, then deletes FROM and flushes its folder
// Steps may follow each other, separated by "--": `plainwork read a b -- list d x 3`.
// Exit status 0 when every step worked.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

bool readall(const char* path, Bytes& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok) {
        bytes.size = static_cast<std::size_t>(info.st_size);
        bytes.data.reset(new char[bytes.size + 1]);  // not zero-filled
        std::size_t done = 0;
        while (ok && done < bytes.size) {
            const ssize_t got = ::read(fd, bytes.data.get() + done, bytes.size - done);
            ok = got > 0;
            if (ok) done += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return ok;
}

std::string folderof(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

bool syncfolder(const std::string& path) {
    const int fd = ::open(folderof(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeall(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool safewrite(const std::string& path, std::size_t size) {
    const std::string temp = path + ".plain.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string bytes(size, '\0');
    bool ok = writeall(fd, bytes.data(), size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    return ok && syncfolder(path);
}

bool list(const char* folder, const std::string& prefix, std::size_t any) {
    DIR* dir = ::opendir(folder);
    if (dir == nullptr) return false;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_REG) continue;
        const std::size_t length = std::strlen(entry->d_name);
        if (length == prefix.size() + any &&
            ::strncasecmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
            names.emplace_back(entry->d_name, length);
        }
    }
    ::closedir(dir);
    return !names.empty();
}

bool restore(const char* from, const char* to) {
    Bytes bytes;
    if (!readall(from, bytes)) return false;
    const int fd = ::open(to, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = writeall(fd, bytes.data.get(), bytes.size) &&
              ::ftruncate(fd, static_cast<off_t>(bytes.size)) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && ::unlink(from) == 0 && syncfolder(from);
}

// Runs the step in args[0..n); false when it fails or is not known.
bool step(char** args, int n) {
    if (n < 1) return false;
    const std::string what = args[0];
    if (what == "read") {
        for (int i = 1; i < n; ++i) {
            Bytes bytes;
            if (!readall(args[i], bytes)) return false;
        }
        return true;
    }
    if (what == "write" && n == 3) return safewrite(args[1], std::strtoul(args[2], nullptr, 10));
    if (what == "list" && n == 4) return list(args[1], args[2], std::strtoul(args[3], nullptr, 10));
    if (what == "restore" && n % 2 == 1) {
        for (int i = 1; i + 1 < n; i += 2) {
            if (!restore(args[i], args[i + 1])) return false;
        }
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int start = 1;
    for (int i = 1; i <= argc; ++i) {
        if (i == argc || std::strcmp(argv[i], "--") == 0) {
            if (!step(argv + start, i - start)) {
                std::fprintf(stderr, "plainwork: step '%s' failed\n",
                             start < argc ? argv[start] : "");
                return 1;
            }
            start = i + 1;
        }
    }
    return 0;
}
