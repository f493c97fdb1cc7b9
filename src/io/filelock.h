// SPDX-License-Identifier: GPL-3.0-or-later
// Shared and exclusive locks between DepthPost's own runs on a file or a folder: FileLocks takes
// them (lockfile, lockcurrentfile for a file that writers replace by a rename, lockfolder),
// waiting up to lockwait() for another process to let go, and holds them until it goes. A lock is
// held through an open file of the file itself, so it needs no lock file, follows symbolic links
// to the file they name, is the same for every hard-linked name, and is released by the system
// when the process ends, however it ends. Which command locks what is updates/gamefiles.h's.
//
// One protocol for both builds: a game file's lock is a byte-range lock on the one byte at
// kLockByte, far past the end of any file: an open-file-description lock (fcntl F_OFD_SETLK)
// on Linux, LockFileEx on Windows. Wine turns LockFileEx into a POSIX record lock on the Linux
// file, so a Linux run and a Windows run under Wine on the same league exclude each other.
// Windows' byte-range locks are mandatory: a lock on the file's data would block the game's
// own reads, one past its end blocks nothing. An exclusive lock needs the file open for
// writing on Linux (the run is about to write it anyway).
// lockcurrentfile's lock, for a file that writers replace by a rename: on Linux the file's own
// lock; Windows cannot replace a file that anyone holds open, so there it is a lock of the
// path's name (a named mutex of the session, released when the process ends), which only
// Windows programs see.
// A folder's lock is a flock() of the folder on Linux, and on Windows the folder held open
// with a share mode that refuses another holder who wants it for adding files (an exclusive
// holder asks for that, a shared one refuses it). The two do not see each other: a Linux run
// and a Windows run share a backup folder safely only when they also share the league, whose
// files' locks come first.
//
// Within one process a lock on a file that the process already holds (by any name) is granted
// at once and counted, so that a command may lock a league before opening it and the procedures
// it calls may lock it again. DepthPost has one thread; this is not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "io/status.h"

namespace dp::io {

enum class LockKind { shared, exclusive };

// One lock a command takes: of a file, or of a folder (folder true).
struct LockTarget {
    std::string path;
    LockKind kind = LockKind::shared;
    bool folder = false;
};

// How long a lock waits for another process to release the file before giving up: long enough
// for a whole update run of a large league, short enough that a second run never hangs.
std::chrono::milliseconds lockwait();
// For tests that hold a lock themselves: sets the wait (and restores it with the default).
void setlockwait(std::chrono::milliseconds wait);
inline constexpr std::chrono::milliseconds kDefaultLockWait{5000};

// The byte of a game file that its lock covers: 4 EiB into the file, which no file reaches and
// both Linux (off_t) and Wine map unchanged.
inline constexpr std::int64_t kLockByte = std::int64_t{1} << 62;

struct LockResult {
    Status status;
    // True when the file is locked by another process and lockwait() passed: another run is
    // going on. False for every other failure (a missing file, not a regular file, ...).
    bool busy = false;
    explicit operator bool() const { return static_cast<bool>(status); }
};

// The locks one run holds; they are released when the object goes (or by release()).
class FileLocks {
  public:
    // What a lock is taken on (io's own business: lockfile, lockfolder, lockcurrentfile).
    enum class Target { file, folder, path };

    FileLocks() = default;
    FileLocks(const FileLocks&) = delete;
    FileLocks& operator=(const FileLocks&) = delete;
    ~FileLocks();

    // Locks the existing regular file at path. Opens it for reading without blocking (a named
    // pipe or a device is refused at once), then waits up to lockwait() for the lock. Creates
    // nothing and changes nothing in the file. Counts as one file operation of the fault hook.
    LockResult lockfile(const std::string& path, LockKind kind);
    // The same for a file that writers replace by renaming a new file over it (as
    // writewholefile does): once the lock is granted, checks that path still names the locked
    // file, and locks the file it names now when not, so that the holder reads and replaces the
    // current file while everyone else waits. Gives up after a few rounds of replacements.
    LockResult lockcurrentfile(const std::string& path, LockKind kind);
    // The same for an existing folder.
    LockResult lockfolder(const std::string& path, LockKind kind);

    // Releases every lock this object holds.
    void release();

  private:
    LockResult lock(const std::string& path, LockKind kind, Target target);
    // Releases the lock taken last.
    void releaselast();

    // The device and inode number of each file this object locked.
    std::vector<std::pair<unsigned long long, unsigned long long>> held_;
};

}  // namespace dp::io
