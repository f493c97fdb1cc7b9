// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "io/faults.h"

namespace dp::io {
namespace {

std::chrono::milliseconds wait = kDefaultLockWait;

// The locks this process holds: one descriptor per file, however many runs asked for it.
struct Held {
    // Stays open while count is above 0, because the flock lives as long as this open file.
    int fd = -1;
    LockKind kind = LockKind::shared;
    int count = 0;
};

using Key = std::pair<unsigned long long, unsigned long long>;

std::map<Key, Held>& heldlocks() {
    static std::map<Key, Held> held;
    return held;
}

// The error number comes in as an argument because a close() before the call may overwrite errno.
LockResult failed(const std::string& path, const std::string& what, int err) {
    return {Status::error(path + ": " + what + ": " + std::strerror(err)), false};
}

}  // namespace

std::chrono::milliseconds lockwait() {
    return wait;
}

void setlockwait(std::chrono::milliseconds value) {
    wait = value;
}

FileLocks::~FileLocks() {
    release();
}

LockResult FileLocks::lockfile(const std::string& path, LockKind kind) {
    return lock(path, kind, false);
}

LockResult FileLocks::lockcurrentfile(const std::string& path, LockKind kind) {
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        LockResult locked = lock(path, kind, false);
        if (!locked) return locked;
        struct stat info {};
        // Compares what path names now with the key that lock() has just put at the end of held_.
        // A rename during the wait gives path another inode, so the old file's lock is dropped and
        // the next round opens the new one.
        if (::stat(path.c_str(), &info) == 0 &&
            Key{static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino)} == held_.back()) {
            return locked;
        }
        // Replaced (or removed) while waiting: the lock guards a file nobody reads any more.
        releaselast();
    }
    // Reported as busy although no wait ran out: the replacements show that others are at work on
    // the file.
    return {Status::error(path + ": cannot lock: it is replaced again and again"), true};
}

LockResult FileLocks::lockfolder(const std::string& path, LockKind kind) {
    return lock(path, kind, true);
}

LockResult FileLocks::lock(const std::string& path, LockKind kind, bool folder) {
    // Counted once per call and before anything is opened, so an injected failure leaves nothing
    // to undo.
    if (faults::injectfailure()) {
        return {Status::error(path + ": cannot lock: injected failure (operation " +
                              std::to_string(faults::count()) + ")"),
                false};
    }
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return failed(path, "cannot open", errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return failed(path, "cannot read", err);
    }
    if (!folder && !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {Status::error(path + (S_ISDIR(info.st_mode) ? ": cannot read: it is a folder"
                                                            : ": cannot read: not a regular file")),
                false};
    }
    // Device and inode identify the file itself, so two hard links or a symbolic link and its
    // target meet in one entry.
    const Key key{static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino)};
    auto& held = heldlocks();
    // The lookup must come before flock(): a second open of the same file counts as another
    // holder, so this process would wait for itself. Closing the new descriptor leaves the lock on
    // the first one untouched.
    if (auto it = held.find(key); it != held.end()) {
        ::close(fd);
        // The other way round is granted: a shared request under an exclusive lock is only
        // counted, and the lock stays exclusive.
        if (it->second.kind == LockKind::shared && kind == LockKind::exclusive) {
            // Turning a shared lock into an exclusive one would let another process in between.
            return {Status::error(path + ": cannot lock: this run holds it for reading only"),
                    false};
        }
        ++it->second.count;
        // Each grant adds its own key, even a repeated one, so that every count has one entry in
        // held_ to take it back.
        held_.push_back(key);
        return {};
    }
    const int operation = kind == LockKind::exclusive ? LOCK_EX : LOCK_SH;
    // The deadline is looked at only after a failed try, so even a wait of 0 makes one attempt.
    // The steady clock keeps changes of the system time out of the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(fd, operation | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EWOULDBLOCK) {
            ::close(fd);
            return failed(path, "cannot lock", err);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return {Status::error(path + ": another DepthPost run is using it"), true};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // From here the table owns the descriptor; the failure paths above close it themselves.
    held.emplace(key, Held{fd, kind, 1});
    held_.push_back(key);
    return {};
}

void FileLocks::releaselast() {
    if (held_.empty()) return;
    auto& held = heldlocks();
    // The count drops only for an entry that exists, and the file is closed only at 0: a lock
    // taken twice survives the first release.
    if (auto it = held.find(held_.back()); it != held.end() && --it->second.count == 0) {
        ::close(it->second.fd);
        held.erase(it);
    }
    held_.pop_back();
}

void FileLocks::release() {
    auto& held = heldlocks();
    // Newest first. A file this object locked twice is met twice, its count going from 2 to 1 to
    // 0, and only then is it closed.
    for (auto key = held_.rbegin(); key != held_.rend(); ++key) {
        auto it = held.find(*key);
        if (it == held.end()) continue;
        if (--it->second.count > 0) continue;
        ::close(it->second.fd);  // closing the last descriptor releases the lock
        held.erase(it);
    }
    // With the list empty, the destructor's call after an explicit release() finds nothing to give
    // back twice.
    held_.clear();
}

}  // namespace dp::io
