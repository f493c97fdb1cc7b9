// SPDX-License-Identifier: GPL-3.0-or-later
// Locks on Windows: LockFileEx on a game file's far byte; a folder held open with a share mode
// that keeps out another holder of the other kind.
#include <windows.h>

#include <cwchar>

#include "io/files.h"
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

// The name of a path's lock: the path as the system reports it (resolvedpath: every spelling
// of it, a short name, another letter case, Wine's Z: for a drive's folder, gives one text) in
// upper case as the file system compares names, hashed, in the session's namespace.
std::wstring mutexname(const std::wstring& resolved, unsigned long long& hash) {
    std::wstring upper(resolved.size(), L'\0');
    if (!upper.empty() &&
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, resolved.c_str(),
                        static_cast<int>(resolved.size()), upper.data(),
                        static_cast<int>(upper.size()), nullptr, nullptr, 0) == 0) {
        upper = resolved;
    }
    hash = 14695981039346656037ull;
    for (wchar_t c : upper) hash = (hash ^ static_cast<unsigned long long>(c)) * 1099511628211ull;
    wchar_t name[64];
    ::swprintf(name, 64, L"Local\\DepthPost-%016llx", hash);
    return name;
}

Status openpathlock(const std::string& path, Opened& opened, FileKey& key) {
    std::string resolved;
    if (Status found = resolvedpath(path, resolved); !found) {
        return Status::error(path + ": cannot lock: " + found.message());
    }
    unsigned long long hash = 0;
    const HANDLE mutex =
        ::CreateMutexW(nullptr, FALSE, mutexname(native::widen(resolved), hash).c_str());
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
    const std::wstring wide = native::syspath(path);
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
    const std::wstring wide = native::syspath(path);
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
        // The folder the handle holds, opened again (its name may have moved meanwhile, and a
        // path of it may be longer than the system reports a handle's path).
        const DWORD access =
            FILE_LIST_DIRECTORY | (kind == LockKind::exclusive ? FILE_ADD_FILE : 0);
        const HANDLE lock =
            ::ReOpenFile(handleof(opened.handle), access, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         FILE_FLAG_BACKUP_SEMANTICS);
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
