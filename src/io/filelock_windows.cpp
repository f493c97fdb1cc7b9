// SPDX-License-Identifier: GPL-3.0-or-later
// Locks on Windows: LockFileEx on a game file's far byte; a folder held open with a share mode
// that keeps out another holder of the other kind.
#include <windows.h>

#include "io/lockplatform.h"
#include "io/native.h"

namespace dp::io::lockplatform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleof(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

std::intptr_t valueof(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(handle);
}

// Where the lock of a game file lies.
OVERLAPPED farbyte() {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(kLockByte) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(kLockByte) >> 32);
    return where;
}

}  // namespace

Status openforlock(const std::string& path, LockKind, bool folder, Opened& opened, FileKey& key) {
    const std::wstring wide = native::widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Status::error(path + ": cannot open: " + native::errortext(::GetLastError()));
    }
    const bool isfolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!folder && isfolder) return Status::error(path + ": cannot read: it is a folder");
    if (folder && !isfolder) return Status::error(path + ": cannot open: Not a directory");
    // Reading the attributes is all the file's handle needs: the lock of a file asks nothing of
    // its access, and a folder's lock is held by a second handle.
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), folder ? FILE_READ_ATTRIBUTES : GENERIC_READ, kShareAll,
                      nullptr, OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Status::error(path + ": cannot open: " + native::errortext(::GetLastError()));
    }
    if (!folder && ::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return Status::error(path + ": cannot read: not a regular file");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        const DWORD err = ::GetLastError();
        ::CloseHandle(handle);
        return Status::error(path + ": cannot read: " + native::errortext(err));
    }
    opened.handle = valueof(handle);
    opened.lock = -1;
    key = {info.dwVolumeSerialNumber,
           (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return Status::ok();
}

Status keyofpath(const std::string& path, FileKey& key) {
    const std::wstring wide = native::widen(path);
    const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Status::error(path + ": cannot read: " + native::errortext(::GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info);
    const DWORD err = ::GetLastError();
    ::CloseHandle(handle);
    if (!known) return Status::error(path + ": cannot read: " + native::errortext(err));
    key = {info.dwVolumeSerialNumber,
           (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return Status::ok();
}

Attempt trylock(Opened& opened, LockKind kind, bool folder, std::string& message) {
    if (folder) {
        // Every holder keeps others from adding files; an exclusive holder wants to add files
        // itself. So readers share, and a writer excludes and is excluded by everyone. Listing
        // the folder and making files in it stay open to all.
        const HANDLE self = handleof(opened.handle);
        std::wstring wide;
        {
            // The folder's own path, as its handle has it (the name may have moved meanwhile).
            DWORD length = ::GetFinalPathNameByHandleW(self, nullptr, 0, FILE_NAME_NORMALIZED);
            if (length == 0) {
                message = native::errortext(::GetLastError());
                return Attempt::failed;
            }
            wide.resize(length);
            length = ::GetFinalPathNameByHandleW(self, wide.data(), length, FILE_NAME_NORMALIZED);
            wide.resize(length);
        }
        const DWORD access =
            FILE_LIST_DIRECTORY | (kind == LockKind::exclusive ? FILE_ADD_FILE : 0);
        const HANDLE lock =
            ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (lock != INVALID_HANDLE_VALUE) {
            opened.lock = valueof(lock);
            opened.locked = true;
            return Attempt::granted;
        }
        const DWORD err = ::GetLastError();
        if (err == ERROR_SHARING_VIOLATION) return Attempt::busy;
        message = native::errortext(err);
        return Attempt::failed;
    }
    OVERLAPPED where = farbyte();
    const DWORD flags =
        LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handleof(opened.handle), flags, 0, 1, 0, &where)) {
        opened.locked = true;
        return Attempt::granted;
    }
    const DWORD err = ::GetLastError();
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) return Attempt::busy;
    message = native::errortext(err);
    return Attempt::failed;
}

void close(Opened& opened) {
    if (opened.handle < 0) return;
    const HANDLE handle = handleof(opened.handle);
    if (opened.lock >= 0) {
        ::CloseHandle(handleof(opened.lock));
    } else if (opened.locked) {
        // Unlocked at once: closing the handle alone frees the range only in due course.
        OVERLAPPED where = farbyte();
        ::UnlockFileEx(handle, 0, 1, 0, &where);
    }
    ::CloseHandle(handle);
    opened = Opened{};
}

}  // namespace dp::io::lockplatform
