// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/lockwait.h"

#include <thread>

namespace dp {
namespace {

constexpr std::chrono::milliseconds kPause{20};

}  // namespace

bool LockWaitView::waitforlock(const std::string&, std::chrono::milliseconds) {
    std::this_thread::sleep_for(kPause);
    return true;
}

LockWait::LockWait(const std::vector<LockTarget>& targets, const std::string& leaguePath,
                   LockWaitView& view)
    : wait_(io::lockwait()) {
    // Each try gives up at once when another process holds the lock.
    io::setlockwait(std::chrono::milliseconds(0));
    const auto began = std::chrono::steady_clock::now();
    bool waited = false;
    for (const LockTarget& target : targets) {
        for (;;) {
            const io::LockResult locked = target.folder
                                              ? locks_.lockfolder(target.path, target.kind)
                                              : locks_.lockfile(target.path, target.kind);
            if (!locked.busy) break;  // taken, or a fault the command reports
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - began);
            if (elapsed >= wait_) {
                taken_ = false;
                break;
            }
            waited = true;
            if (!view.waitforlock(leaguePath, elapsed)) {
                taken_ = false;
                break;
            }
        }
        if (!taken_) break;
    }
    if (waited) view.lockwaitended();
    // Without the locks the command is to refuse at once: the wait is over.
    if (taken_) io::setlockwait(wait_);
}

LockWait::~LockWait() {
    io::setlockwait(wait_);
}

}  // namespace dp
