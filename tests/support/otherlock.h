// SPDX-License-Identifier: GPL-3.0-or-later
// A lock on a file held as another DepthPost holds it, another copy on Linux or one on Windows
// under Wine: by the lock protocol's own calls on a file opened apart from the io layer's, so
// that a test sees what the protocol is, not only that the io layer agrees with itself.
#pragma once

#include <cstdint>
#include <string>

namespace dp::test {

class OtherLock {
  public:
    // Opens path and takes its lock (exclusive or shared), waiting for it.
    OtherLock(const std::string& path, bool exclusive);
    ~OtherLock();
    OtherLock(const OtherLock&) = delete;
    OtherLock& operator=(const OtherLock&) = delete;

    // True when the lock is held.
    bool held() const { return held_; }

    // Whether another holder keeps this one from the lock of the kind asked, now: tries it
    // without waiting and lets it go at once.
    static bool taken(const std::string& path, bool exclusive);

  private:
    std::intptr_t handle_ = -1;
    bool held_ = false;
};

}  // namespace dp::test
