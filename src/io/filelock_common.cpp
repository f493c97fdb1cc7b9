// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the locks that are the same on every platform: the wait, and the count of the
// locks this process holds. lockplatform.h has what the platform adds.
#include "io/filelock.h"

#include <map>
#include <thread>

#include "io/faults.h"
#include "io/lockplatform.h"

namespace dp::io {
namespace {

std::chrono::milliseconds wait = kDefaultLockWait;

// The locks this process holds: one open file per file, however many runs asked for it.
struct Held {
    lockplatform::Opened opened;
    LockKind kind = LockKind::shared;
    int count = 0;
};

std::map<lockplatform::FileKey, Held>& heldlocks() {
    static std::map<lockplatform::FileKey, Held> held;
    return held;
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
    return lock(path, kind, Target::file);
}

LockResult FileLocks::lockcurrentfile(const std::string& path, LockKind kind) {
    if (!lockplatform::kLocksReplacedFiles) return lock(path, kind, Target::path);
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        LockResult locked = lock(path, kind, Target::file);
        if (!locked) return locked;
        lockplatform::FileKey now;
        if (lockplatform::keyofpath(path, now) && now == held_.back()) return locked;
        // Replaced (or removed) while waiting: the lock guards a file nobody reads any more.
        releaselast();
    }
    return {Status::error(path + ": cannot lock: it is replaced again and again"), true};
}

LockResult FileLocks::lockfolder(const std::string& path, LockKind kind) {
    return lock(path, kind, Target::folder);
}

LockResult FileLocks::lock(const std::string& path, LockKind kind, Target target) {
    if (faults::injectfailure()) {
        return {Status::error(path + ": cannot lock: injected failure (operation " +
                              std::to_string(faults::count()) + ")"),
                false};
    }
    lockplatform::Opened opened;
    lockplatform::FileKey key;
    if (Status status = lockplatform::openforlock(path, kind, target, opened, key); !status) {
        return {status, false};
    }
    auto& held = heldlocks();
    if (auto it = held.find(key); it != held.end()) {
        lockplatform::close(opened);
        if (it->second.kind == LockKind::shared && kind == LockKind::exclusive) {
            // Turning a shared lock into an exclusive one would let another process in between.
            return {Status::error(path + ": cannot lock: this run holds it for reading only"),
                    false};
        }
        ++it->second.count;
        held_.push_back(key);
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        std::string message;
        const lockplatform::Attempt attempt = lockplatform::trylock(opened, kind, target, message);
        if (attempt == lockplatform::Attempt::granted) break;
        if (attempt == lockplatform::Attempt::failed) {
            lockplatform::close(opened);
            return {Status::error(path + ": cannot lock: " + message), false};
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            lockplatform::close(opened);
            return {Status::error(path + ": another DepthPost run is using it"), true};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    held.emplace(key, Held{opened, kind, 1});
    held_.push_back(key);
    return {};
}

void FileLocks::releaselast() {
    if (held_.empty()) return;
    auto& held = heldlocks();
    if (auto it = held.find(held_.back()); it != held.end() && --it->second.count == 0) {
        lockplatform::close(it->second.opened);
        held.erase(it);
    }
    held_.pop_back();
}

void FileLocks::release() {
    auto& held = heldlocks();
    for (auto key = held_.rbegin(); key != held_.rend(); ++key) {
        auto it = held.find(*key);
        if (it == held.end()) continue;
        if (--it->second.count > 0) continue;
        lockplatform::close(it->second.opened);  // closing the last holder releases the lock
        held.erase(it);
    }
    held_.clear();
}

}  // namespace dp::io
