// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for another DepthPost run to let go of the league's files without freezing the
// window. The locks a command is about to take are taken first, each without waiting; while
// another process holds one, the view shows that the program waits and keeps the window alive
// for a moment, again and again, until the lock is free, io::lockwait() has passed or the user
// gives up. The command then runs as always: the locks it takes again are granted at once, as
// this process holds them already; when the wait ended without them, the command finds them
// busy at once and refuses in its own words.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "io/filelock.h"

namespace dp {

using io::LockTarget;

class LockWaitView {
  public:
    virtual ~LockWaitView() = default;
    // Called while another run holds a lock that a command on the league file leaguePath needs,
    // waited after the wait began: shows that the program waits, lets time pass (a short
    // moment, during which the window lives) and returns false when the user gave up. The
    // default only lets the moment pass.
    virtual bool waitforlock(const std::string& leaguePath, std::chrono::milliseconds waited);
    // The wait has ended, whichever way; called once after the calls of waitforlock.
    virtual void lockwaitended() {}
};

// Holds the locks of targets from its making until it goes, taken as above. A target that
// cannot be locked for another reason than another run (a missing file, ...) is left to the
// command, which says what is wrong with it.
class LockWait {
  public:
    LockWait(const std::vector<LockTarget>& targets, const std::string& leaguePath,
             LockWaitView& view);
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;
    ~LockWait();

    // False when the wait ended before every busy lock was taken.
    bool taken() const { return taken_; }

  private:
    io::FileLocks locks_;
    std::chrono::milliseconds wait_;  // io::lockwait() when this was made
    bool taken_ = true;
};

}  // namespace dp
