// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/otherlock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "io/filelock.h"

namespace dp::test {
namespace {

#ifdef _WIN32
// Takes, probes and drops a lock on the one byte at io::kLockByte, through Windows calls or Linux
// fcntl. Both branches offer the same three steps, openforlock, lock and closelock, on a handle
// kept as an integer with -1 for none, so that OtherLock below needs no system-specific code.
std::wstring widen(const std::string& utf8) {
    // Large enough: no character takes more UTF-16 units than it has UTF-8 bytes.
    std::wstring wide(utf8.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                             wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return wide;
}

std::intptr_t openforlock(const std::string& path) {
    // Shares everything, so that only the byte lock, not the open handle, stands in another's way.
    const HANDLE handle = ::CreateFileW(widen(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

// LockFileEx takes its offset in two 32-bit halves: 0x100000002 would be high 1, low 2.
OVERLAPPED farbyte() {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(io::kLockByte) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(io::kLockByte) >> 32);
    return where;
}

bool lock(std::intptr_t handle, bool exclusive, bool wait) {
    OVERLAPPED where = farbyte();
    const DWORD flags =
        (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return ::LockFileEx(reinterpret_cast<HANDLE>(handle), flags, 0, 1, 0, &where) != 0;
}

void closelock(std::intptr_t handle) {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}
#else
std::intptr_t openforlock(const std::string& path) {
    // Open for writing too, since fcntl grants a write lock only on such a descriptor.
    return ::open(path.c_str(), O_RDWR | O_CLOEXEC);
}

bool lock(std::intptr_t handle, bool exclusive, bool wait) {
    struct flock range {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(io::kLockByte);
    range.l_len = 1;
    // OFD locks belong to the open file, not to the process, so this one conflicts with a lock
    // held elsewhere in the same process. They require l_pid to be 0, which the empty braces above
    // see to.
    return ::fcntl(static_cast<int>(handle), wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0;
}

void closelock(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}
#endif

}  // namespace

OtherLock::OtherLock(const std::string& path, bool exclusive) : handle_(openforlock(path)) {
    // Waits without limit: a thread that itself holds a conflicting lock would hang here.
    held_ = handle_ >= 0 && lock(handle_, exclusive, true);
}

OtherLock::~OtherLock() {
    // Closing the handle also releases the lock.
    if (handle_ >= 0) closelock(handle_);
}

// While another holds a shared lock, a shared probe gives false and an exclusive one true. A file
// that cannot be opened gives false as well.
bool OtherLock::taken(const std::string& path, bool exclusive) {
    const std::intptr_t handle = openforlock(path);
    if (handle < 0) return false;
    const bool granted = lock(handle, exclusive, false);
    closelock(handle);
    return !granted;
}

}  // namespace dp::test
