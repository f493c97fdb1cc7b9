// SPDX-License-Identifier: GPL-3.0-or-later
// Locks on Windows: LockFileEx on a game file's far byte; a folder held open with a share mode
// that keeps out another holder of the other kind.
#include <windows.h>

#include <cwchar>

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

const bool kLocksReplacedFiles = false;

namespace {

// The name of a path's lock: the full path in upper case (Windows ignores letter case), hashed,
// in the session's namespace.
std::wstring mutexname(const std::wstring& full, unsigned long long& hash) {
    hash = 14695981039346656037ull;
    for (wchar_t c : full) {
        const wchar_t upper = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        hash = (hash ^ static_cast<unsigned long long>(upper)) * 1099511628211ull;
    }
    wchar_t name[64];
    ::swprintf(name, 64, L"Local\\DepthPost-%016llx", hash);
    return name;
}

Status openpathlock(const std::string& path, Opened& opened, FileKey& key) {
    const std::wstring wide = native::widen(path);
    std::wstring full(MAX_PATH, L'\0');
    DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    }
    if (length == 0) {
        return Status::error(path + ": cannot lock: " + native::errortext(::GetLastError()));
    }
    full.resize(length);
    unsigned long long hash = 0;
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexname(full, hash).c_str());
    if (mutex == nullptr) {
        return Status::error(path + ": cannot lock: " + native::errortext(::GetLastError()));
    }
    opened.handle = reinterpret_cast<std::intptr_t>(mutex);
    opened.lock = -1;
    key = {~0ull, hash};  // no volume has this serial number: apart from every file's key
    return Status::ok();
}

}  // namespace

Status openforlock(const std::string& path, LockKind, Target target, Opened& opened, FileKey& key) {
    if (target == Target::path) return openpathlock(path, opened, key);
    const bool folder = target == Target::folder;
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

Attempt trylock(Opened& opened, LockKind kind, Target target, std::string& message) {
    if (target == Target::path) {
        // Shared holders of a path are rare (writers replace it); every holder is exclusive.
        switch (::WaitForSingleObject(handleof(opened.handle), 0)) {
            case WAIT_OBJECT_0:
            case WAIT_ABANDONED:  // its holder ended without letting go: the lock is free
                opened.locked = true;
                opened.lock = -2;  // a mutex, to be released by its owner
                return Attempt::granted;
            case WAIT_TIMEOUT:
                return Attempt::busy;
            default:
                message = native::errortext(::GetLastError());
                return Attempt::failed;
        }
    }
    if (target == Target::folder) {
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
    if (opened.lock == -2) {
        if (opened.locked) ::ReleaseMutex(handle);
    } else if (opened.lock >= 0) {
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
