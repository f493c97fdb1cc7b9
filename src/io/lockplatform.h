// SPDX-License-Identifier: GPL-3.0-or-later
// Inside src/io: what filelock.cpp's common part asks of the platform's part
// (filelock_posix.cpp, filelock_windows.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "io/filelock.h"

namespace dp::io::lockplatform {

// Which file a path leads to, whatever its name: the device (volume) and the inode (file
// index).
using FileKey = std::pair<unsigned long long, unsigned long long>;

// What is held open for one locked file or folder.
struct Opened {
    std::intptr_t handle = -1;  // the file or folder
    std::intptr_t lock = -1;    // where the lock is held by a second handle (Windows' folders)
    bool locked = false;        // the lock is taken
};

// What is locked: a regular file, a folder, or the name of a file that writers replace (where
// the platform cannot lock such a file itself: kLocksReplacedFiles).
using Target = FileLocks::Target;

// Whether a lock of a file survives a rename over it by the lock's holder (so that
// lockcurrentfile locks the file itself): false on Windows, where Target::path is used.
extern const bool kLocksReplacedFiles;

// Opens the existing file (or folder) at path as the lock of kind needs it, and learns its key.
// Refuses at once, with a message naming path, what is not a regular file (or not a folder).
// On error nothing is left open.
Status openforlock(const std::string& path, LockKind kind, Target target, Opened& opened,
                   FileKey& key);

// The key of the file path names now (following links), without opening it for a lock.
Status keyofpath(const std::string& path, FileKey& key);

enum class Attempt { granted, busy, failed };
// Tries once, without waiting, to take the lock. failed: message says why.
Attempt trylock(Opened& opened, LockKind kind, Target target, std::string& message);

// Releases the lock (if held) and closes what openforlock opened.
void close(Opened& opened);

}  // namespace dp::io::lockplatform
