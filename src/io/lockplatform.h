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

// Opens the existing file (or folder) at path as the lock of kind needs it, and learns its key.
// Refuses at once, with a message naming path, what is not a regular file (or not a folder).
// On error nothing is left open.
Status openforlock(const std::string& path, LockKind kind, bool folder, Opened& opened,
                   FileKey& key);

// The key of the file path names now (following links), without opening it for a lock.
Status keyofpath(const std::string& path, FileKey& key);

enum class Attempt { granted, busy, failed };
// Tries once, without waiting, to take the lock. failed: message says why.
Attempt trylock(Opened& opened, LockKind kind, bool folder, std::string& message);

// Releases the lock (if held) and closes what openforlock opened.
void close(Opened& opened);

}  // namespace dp::io::lockplatform
