// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a DepthPost run in the middle of its work, for the test that runs a Linux
// build against a Windows build under Wine (crosslocks): it takes the game files' locks through
// the io layer exactly as an update run does, says so, and holds them until told to let go.
// It also reads a file plainly, as the game does (no lock asked), to show that a held lock does
// not keep the game from its files.
//
//   lockholder hold shared|exclusive READY RELEASE FILE...
//       locks each FILE, then creates the file READY and holds the locks until the file
//       RELEASE exists (60 s at most). Exit 0; 3 when a lock is not granted.
//   lockholder read FILE COPY
//       reads FILE whole with the C library's plain file reading and writes its bytes to
//       COPY. Exit 0; 3 when FILE cannot be read whole.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "io/filelock.h"
#include "io/files.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: lockholder hold shared|exclusive READY RELEASE FILE...\n"
                 "       lockholder read FILE COPY\n");
    return 2;
}

int hold(const std::string& kind, const std::string& ready, const std::string& release,
         const std::vector<std::string>& files) {
    if (kind != "shared" && kind != "exclusive") return usage();
    const dp::io::LockKind lockKind =
        kind == "shared" ? dp::io::LockKind::shared : dp::io::LockKind::exclusive;
    dp::io::FileLocks locks;
    for (const std::string& file : files) {
        const dp::io::LockResult locked = locks.lockfile(file, lockKind);
        if (!locked) {
            std::fprintf(stderr, "lockholder: %s\n", locked.status.message().c_str());
            return 3;
        }
    }
    if (!dp::io::writewholefile(ready, "held\n")) {
        std::fprintf(stderr, "lockholder: cannot write %s\n", ready.c_str());
        return 3;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!dp::io::pathexists(release)) {
        if (std::chrono::steady_clock::now() > until) {
            std::fprintf(stderr, "lockholder: nobody wrote %s within 60 s\n", release.c_str());
            return 4;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

int read(const std::string& file, const std::string& copy) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "lockholder: cannot open %s\n", file.c_str());
        return 3;
    }
    std::string bytes;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes.append(block, got);
    const bool whole = std::feof(in) != 0 && std::ferror(in) == 0;
    std::fclose(in);
    if (!whole) {
        std::fprintf(stderr, "lockholder: cannot read %s whole\n", file.c_str());
        return 3;
    }
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (out == nullptr) return 3;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() >= 5 && arguments[0] == "hold") {
        return hold(arguments[1], arguments[2], arguments[3],
                    std::vector<std::string>(arguments.begin() + 4, arguments.end()));
    }
    if (arguments.size() == 3 && arguments[0] == "read") return read(arguments[1], arguments[2]);
    return usage();
}
