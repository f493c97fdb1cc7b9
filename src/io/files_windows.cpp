// SPDX-License-Identifier: GPL-3.0-or-later
// files.h on Windows: UTF-16 paths for every call (UTF-8 inside the program), handles opened
// with every share mode (the game may have its files open), FlushFileBuffers, MoveFileExW with
// write-through for a replacement, GetFileType to refuse what is not a disk file.
//
// Where Windows cannot keep a promise of files.h: a file has no mode, owner or group to keep;
// overwritefile writes into the file the path names (Windows' symbolic links are followed by
// CreateFileW as on Linux); a folder is not flushed after a rename (MoveFileExW's
// write-through flushes the rename itself).
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "io/faults.h"
#include "io/files.h"
#include "io/native.h"
#include "io/text.h"

namespace dp::io {
namespace fs = std::filesystem;

namespace native {

void prefault(char*, std::size_t) {}

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                              length);
    }
    return wide;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                              length, nullptr, nullptr);
    }
    return utf8;
}

// Asked with a buffer at once, never for the length alone: Wine faults when asked for the
// length of a drive's current folder ("Z:").
bool fullpathname(const std::wstring& path, std::wstring& full) {
    full.assign(MAX_PATH + 1, L'\0');
    for (int tries = 0; tries < 3; ++tries) {
        const DWORD written =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (written == 0) break;
        if (written < full.size()) {
            full.resize(written);
            return true;
        }
        full.assign(written + 1, L'\0');  // the length it needs
    }
    full.clear();
    return false;
}

std::wstring syspath(const std::wstring& wide) {
    if (wide.compare(0, 4, L"\\\\?\\") == 0) return wide;  // the system's own form already
    std::wstring full;
    if (wide.empty() || !fullpathname(wide, full)) return wide;  // the call says what is wrong
    if (full.compare(0, 4, L"\\\\.\\") == 0) return full;        // a device: CON, NUL, a pipe
    if (full.size() > 2 && full[0] == L'\\' && full[1] == L'\\') {
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    }
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return full;
}

std::wstring syspath(const std::string& path) {
    return syspath(widen(path));
}

std::string errortext(unsigned long code) {
    // The system's own words, in the language of its messages, and the number for a search.
    wchar_t* words = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&words), 0, nullptr);
    std::wstring text = length > 0 && words != nullptr ? std::wstring(words, length) : L"";
    ::LocalFree(words);
    // One line within a message of the program's: without the closing line break and full stop.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    const std::string number = "Windows error " + std::to_string(code);
    return text.empty() ? number : narrow(text) + " (" + number + ")";
}

fs::path fspath(const std::string& path) {
    return fs::path(widen(path));
}

std::string frompath(const fs::path& path) {
    return narrow(path.wstring());
}

namespace {

// The attributes of what path leads to: a link's (any reparse point's) target's, not its own;
// INVALID_FILE_ATTRIBUTES when nothing is there or it cannot be looked at.
DWORD followedattributes(const std::wstring& path) {
    const HANDLE handle = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    return known ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

Status listentries(const std::string& folder, bool folders,
                   const std::function<bool(std::string_view)>& matches,
                   std::vector<std::string>& names) {
    const std::string shown = folder.empty() ? std::string(".") : folder;
    const auto failed = [&](DWORD err) {
        return Status::error(shown + ": cannot list the folder: " + errortext(err));
    };
    std::wstring where = syspath(shown);
    if (!where.empty() && where.back() != L'\\' && where.back() != L'/') where += L'\\';
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileExW((where + L'*').c_str(), FindExInfoBasic, &entry,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return failed(::GetLastError());
    const auto take = [&](const std::wstring& wide) {
        if (wide == L"." || wide == L"..") return;
        std::string name = narrow(wide);
        if (!matches(name)) return;
        DWORD attributes = entry.dwFileAttributes;
        // A link counts as what it leads to; one that leads nowhere is neither kind.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            attributes = followedattributes(where + wide);
            if (attributes == INVALID_FILE_ATTRIBUTES) return;
        }
        const bool isfolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isfile = !isfolder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
        if (folders ? isfolder : isfile) names.push_back(std::move(name));
    };
    DWORD err = ERROR_SUCCESS;
    do {
        take(entry.cFileName);
        if (!::FindNextFileW(find, &entry)) {
            err = ::GetLastError();
            if (err == ERROR_SUCCESS) err = ERROR_NO_MORE_FILES;
        }
    } while (err == ERROR_SUCCESS);
    ::FindClose(find);
    if (err != ERROR_NO_MORE_FILES) return failed(err);
    return Status::ok();
}

}  // namespace native

namespace {

using native::errortext;
using native::injected;
using native::syspath;
using native::temporaryname;
using native::widen;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Status failure(const std::string& path, const std::string& what, DWORD err) {
    return Status::error(path + ": " + what + ": " + errortext(err));
}

// Closes a handle on every path out of a scope.
class HandleGuard {
  public:
    explicit HandleGuard(HANDLE handle) : handle_(handle) {}
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    ~HandleGuard() {
        if (valid()) ::CloseHandle(handle_);
    }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    void reset(HANDLE handle) {
        if (valid()) ::CloseHandle(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_;
};

DWORD attributesof(const std::string& path) {
    return ::GetFileAttributesW(syspath(path).c_str());
}

bool isdirectoryattribute(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens an existing disk file: a folder, a pipe, a device or a console is refused at once with
// a message naming path. access: GENERIC_READ and/or GENERIC_WRITE. Never creates.
Status openexisting(const std::string& path, DWORD access, const std::string& what,
                    HandleGuard& out, std::int64_t* size = nullptr) {
    if (isdirectoryattribute(attributesof(path))) {
        return Status::error(path + ": cannot read: it is a folder");
    }
    HandleGuard handle(::CreateFileW(syspath(path).c_str(), access, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return failure(path, what, ::GetLastError());
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) {
        return Status::error(path + ": cannot read: not a regular file");
    }
    if (size != nullptr) {
        LARGE_INTEGER length{};
        if (!::GetFileSizeEx(handle.get(), &length)) {
            return failure(path, "cannot read", ::GetLastError());
        }
        *size = length.QuadPart;
    }
    out.reset(handle.release());
    return Status::ok();
}

Status writeall(HANDLE handle, const char* data, std::size_t length, std::int64_t offset,
                const std::string& path) {
    while (length > 0) {
        if (faults::injectfailure()) return injected(path, "cannot write");
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
        where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
        const DWORD chunk = static_cast<DWORD>(length > (1u << 30) ? (1u << 30) : length);
        DWORD written = 0;
        if (!::WriteFile(handle, data, chunk, &written, &where)) {
            return failure(path, "cannot write", ::GetLastError());
        }
        if (written == 0) return Status::error(path + ": cannot write: short write");
        data += written;
        length -= written;
        offset += written;
    }
    return Status::ok();
}

Status readat(HANDLE handle, char* data, std::size_t length, std::int64_t offset,
              std::size_t& got) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(length > (1u << 30) ? (1u << 30) : length);
    if (!::ReadFile(handle, data, chunk, &read, &where)) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_HANDLE_EOF) return Status::error(errortext(err));
    }
    got = read;
    return Status::ok();
}

Status syncfile(HANDLE handle, const std::string& path) {
    if (faults::injectfailure()) return injected(path, "cannot flush to disk");
    if (!::FlushFileBuffers(handle)) return failure(path, "cannot flush to disk", ::GetLastError());
    return Status::ok();
}

Status closehandle(HANDLE handle, const std::string& path) {
    if (faults::injectfailure()) {
        ::CloseHandle(handle);
        return injected(path, "cannot close");
    }
    if (!::CloseHandle(handle)) return failure(path, "cannot close", ::GetLastError());
    return Status::ok();
}

bool movereplacing(const std::string& from, const std::string& to) {
    return ::MoveFileExW(syspath(from).c_str(), syspath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Writes a temporary file with produce(handle), flushes it and renames it over path.
template <typename Produce>
Status replacefile(const std::string& path, Produce produce) {
    const std::string temp = temporaryname(path);
    if (faults::injectfailure()) return injected(path, "cannot create");
    HandleGuard handle(::CreateFileW(syspath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return failure(path, "cannot create", ::GetLastError());
    Status status = produce(handle.get());
    if (status) status = syncfile(handle.get(), path);
    if (status) {
        status = closehandle(handle.release(), path);
    } else {
        ::CloseHandle(handle.release());
    }
    if (status) {
        if (faults::injectfailure()) {
            status = injected(path, "cannot replace");
        } else if (!movereplacing(temp, path)) {
            status = failure(path, "cannot replace", ::GetLastError());
        }
    }
    if (!status) {
        ::DeleteFileW(syspath(temp).c_str());
        return status;
    }
    return Status::ok();
}

// The path of what handle holds as the system reports it (GetFinalPathNameByHandleW): its
// long names (never a short 8.3 one) in the letter case their folders keep, on the drive letter
// or share that holds it (under Wine: a drive's own letter, not Z:), without the \\?\ form.
// Empty when the system cannot tell.
std::wstring finalpath(HANDLE handle) {
    std::wstring path(MAX_PATH + 1, L'\0');
    for (int tries = 0; tries < 3; ++tries) {
        const DWORD written =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (written == 0) break;
        if (written < path.size()) {
            path.resize(written);
            if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
            if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
            return path;
        }
        path.assign(written + 1, L'\0');  // the length it needs
    }
    return {};
}

}  // namespace

namespace native {

// For a file that is not there, its folder's resolved form followed by its own name; a root
// that cannot be looked at stays as it is.
std::wstring resolvedform(const std::wstring& full) {
    {
        HandleGuard handle(::CreateFileW(syspath(full).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                         nullptr));
        if (handle.valid() && ::GetFileType(handle.get()) == FILE_TYPE_DISK) {
            std::wstring final = finalpath(handle.get());
            if (!final.empty()) return final;
        }
    }
    const std::string bytes = native::narrow(full);
    const std::size_t root = widen(bytes.substr(0, pathrootlength(bytes))).size();
    const std::size_t cut = full.find_last_of(L"\\/");
    if (root == 0 || full.size() <= root || cut == std::wstring::npos || cut + 1 >= full.size()) {
        return full;
    }
    const std::wstring folder = resolvedform(full.substr(0, std::max(cut, root)));
    const bool separated = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    return folder + (separated ? L"" : L"\\") + full.substr(cut + 1);
}

}  // namespace native

namespace {

// Reads the first length bytes of the file open as handle (fewer when it has shrunk meanwhile:
// what is there is kept) into bytes; on error bytes is left empty.
Status readopen(HANDLE handle, const std::string& path, std::int64_t length, FileBytes& bytes) {
    char* buffer = bytes.makeunfilled(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (faults::injectfailure()) {
            bytes.clear();
            return injected(path, "cannot read");
        }
        std::size_t got = 0;
        if (Status read = readat(handle, buffer + done, bytes.size() - done,
                                 static_cast<std::int64_t>(done), got);
            !read) {
            bytes.clear();
            return Status::error(path + ": cannot read: " + read.message());
        }
        if (got == 0) break;  // the file shrank while being read: keep what is there
        done += got;
    }
    bytes.keepfirst(done);
    return Status::ok();
}

// Reads the file whole (length < 0) or its first length bytes, as readwholefile says.
Status readfile(const std::string& path, FileBytes& bytes, std::int64_t maxbytes,
                std::int64_t length) {
    bytes.clear();
    if (faults::injectfailure()) return injected(path, "cannot open");
    HandleGuard handle(INVALID_HANDLE_VALUE);
    std::int64_t size = 0;
    if (Status opened = openexisting(path, GENERIC_READ, "cannot open", handle, &size); !opened) {
        return opened;
    }
    if (size > maxbytes) {
        return Status::error(path + ": cannot read: the file is too large (" +
                             std::to_string(size) + " bytes)");
    }
    const std::int64_t wanted = length < 0 ? size : std::min<std::int64_t>(length, size);
    return readopen(handle.get(), path, wanted, bytes);
}

}  // namespace

namespace native {

Status readinpieces(const std::string& path, std::size_t chunk,
                    const std::function<void(std::string_view)>& take) {
    if (faults::injectfailure()) return injected(path, "cannot open");
    HandleGuard handle(INVALID_HANDLE_VALUE);
    if (Status opened = openexisting(path, GENERIC_READ, "cannot open", handle); !opened) {
        return opened;
    }
    FileBytes buffer;
    char* data = buffer.makeunfilled(chunk);
    std::int64_t done = 0;
    for (;;) {
        if (faults::injectfailure()) return injected(path, "cannot read");
        std::size_t got = 0;
        if (Status read = readat(handle.get(), data, chunk, done, got); !read) {
            return Status::error(path + ": cannot read: " + read.message());
        }
        if (got == 0) break;
        take(std::string_view(data, got));
        done += static_cast<std::int64_t>(got);
    }
    return Status::ok();
}

}  // namespace native

Status readwholefile(const std::string& path, FileBytes& bytes, std::int64_t maxbytes) {
    return readfile(path, bytes, maxbytes, -1);
}

Status readfilestart(const std::string& path, FileBytes& bytes, std::int64_t length) {
    return readfile(path, bytes, std::numeric_limits<std::int64_t>::max(), length);
}

Status readkernelfile(const std::string& path, std::string& bytes, std::int64_t maxbytes) {
    bytes.clear();
    if (faults::injectfailure()) return injected(path, "cannot open");
    HandleGuard handle(::CreateFileW(syspath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) return failure(path, "cannot open", ::GetLastError());
    std::string buffer;
    char block[16384];
    for (;;) {
        if (faults::injectfailure()) return injected(path, "cannot read");
        DWORD got = 0;
        if (!::ReadFile(handle.get(), block, sizeof block, &got, nullptr)) {
            const DWORD err = ::GetLastError();
            if (err == ERROR_HANDLE_EOF || err == ERROR_BROKEN_PIPE) break;
            return failure(path, "cannot read", err);
        }
        if (got == 0) break;
        if (static_cast<std::int64_t>(buffer.size()) + got > maxbytes) {
            return Status::error(path + ": cannot read: the file is too large (more than " +
                                 std::to_string(maxbytes) + " bytes)");
        }
        buffer.append(block, got);
    }
    bytes = std::move(buffer);
    return Status::ok();
}

// Windows flushes no folder: a rename is made durable by its own write-through (movereplacing).
Status writewholefile(const std::string& path, std::string_view bytes, FolderFlush) {
    return replacefile(
        path, [&](HANDLE handle) { return writeall(handle, bytes.data(), bytes.size(), 0, path); });
}

Status writewholefile(const std::string& path, std::string_view bytes, FolderFlush folder,
                      FileMode) {
    return writewholefile(path, bytes, folder);
}

Status writewholefile(const std::string& path, const std::vector<std::string_view>& pieces,
                      FolderFlush, FileMode) {
    return replacefile(path, [&](HANDLE handle) {
        // Small pieces are gathered into one buffer first: a plan's bytes as read come in
        // thousands of pieces, and each WriteFile is a system call.
        constexpr std::size_t kGathered = std::size_t{1} << 20;
        std::string gathered;
        std::int64_t offset = 0;
        const auto flushgathered = [&]() -> Status {
            if (gathered.empty()) return Status::ok();
            Status written = writeall(handle, gathered.data(), gathered.size(), offset, path);
            offset += static_cast<std::int64_t>(gathered.size());
            gathered.clear();
            return written;
        };
        for (const std::string_view piece : pieces) {
            if (piece.size() >= kGathered) {
                if (Status written = flushgathered(); !written) return written;
                if (Status written = writeall(handle, piece.data(), piece.size(), offset, path);
                    !written) {
                    return written;
                }
                offset += static_cast<std::int64_t>(piece.size());
                continue;
            }
            if (gathered.size() + piece.size() > kGathered) {
                if (Status written = flushgathered(); !written) return written;
            }
            gathered.append(piece);
        }
        return flushgathered();
    });
}

FileMode modelike(const std::string&) {
    return 0600;
}

Status copyfilesafely(const std::string& from, const std::string& to) {
    if (faults::injectfailure()) return injected(from, "cannot open");
    HandleGuard source(INVALID_HANDLE_VALUE);
    std::int64_t length = 0;
    if (Status opened = openexisting(from, GENERIC_READ, "cannot open", source, &length); !opened) {
        if (opened.message().find(": cannot read: ") != std::string::npos &&
            opened.message().find("not a regular file") != std::string::npos) {
            return Status::error(from + ": cannot copy: not a regular file");
        }
        return opened;
    }
    return replacefile(to, [&](HANDLE target) -> Status {
        std::string chunk(static_cast<std::size_t>(length < (1 << 20) ? length : (1 << 20)), '\0');
        std::int64_t done = 0;
        while (done < length) {
            if (faults::injectfailure()) return injected(to, "cannot copy");
            std::size_t got = 0;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(length - done, chunk.size()));
            if (Status read = readat(source.get(), chunk.data(), want, done, got); !read) {
                return Status::error(from + ": cannot read: " + read.message());
            }
            if (got == 0)
                return Status::error(from + ": cannot copy: the file shrank while copying");
            if (Status written = writeall(target, chunk.data(), got, done, to); !written) {
                return written;
            }
            done += static_cast<std::int64_t>(got);
        }
        return Status::ok();
    });
}

Status overwritefile(const std::string& path, std::string_view bytes) {
    if (faults::injectfailure()) return injected(path, "cannot open for writing");
    HandleGuard handle(INVALID_HANDLE_VALUE);
    if (Status opened = openexisting(path, GENERIC_WRITE, "cannot open for writing", handle);
        !opened) {
        if (opened.message().find("not a regular file") != std::string::npos) {
            return Status::error(path + ": cannot write: not a regular file");
        }
        return opened;
    }
    if (Status written = writeall(handle.get(), bytes.data(), bytes.size(), 0, path); !written) {
        return written;
    }
    if (faults::injectfailure()) return injected(path, "cannot set the length");
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes.size());
    if (!::SetFileInformationByHandle(handle.get(), FileEndOfFileInfo, &end, sizeof end)) {
        return failure(path, "cannot set the length", ::GetLastError());
    }
    if (Status synced = syncfile(handle.get(), path); !synced) return synced;
    return closehandle(handle.release(), path);
}

Status removefile(const std::string& path, FolderFlush) {
    if (faults::injectfailure()) return injected(path, "cannot delete");
    if (!::DeleteFileW(syspath(path).c_str()))
        return failure(path, "cannot delete", ::GetLastError());
    return Status::ok();
}

Status renamefile(const std::string& from, const std::string& to, FolderFlush) {
    if (faults::injectfailure()) return injected(to, "cannot replace");
    if (!movereplacing(from, to)) {
        return failure(to, "cannot replace it with " + from, ::GetLastError());
    }
    return Status::ok();
}

Status resolvelinks(const std::string& path, std::string& target) {
    // Windows' symbolic links need rights most users lack, and CreateFileW follows them when
    // one is there: every write reaches the file a link names without the program's help.
    target = path;
    return Status::ok();
}

Status createfileifmissing(const std::string& path, bool& created) {
    created = false;
    if (faults::injectfailure()) return injected(path, "cannot create");
    HandleGuard handle(::CreateFileW(syspath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return Status::ok();
        if (err == ERROR_ACCESS_DENIED && pathexists(path)) return Status::ok();  // a folder
        return failure(path, "cannot create", err);
    }
    created = true;
    return Status::ok();
}

bool isregularfile(const std::string& path) {
    const DWORD attributes = attributesof(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

bool pathexists(const std::string& path) {
    return attributesof(path) != INVALID_FILE_ATTRIBUTES;
}

bool isfolder(const std::string& path) {
    return isdirectoryattribute(attributesof(path));
}

Status native::makefolder(const std::string& path, const std::string& folder, std::uint32_t) {
    if (!::CreateDirectoryW(syspath(path).c_str(), nullptr)) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_ALREADY_EXISTS) return failure(folder, "cannot create the folder", err);
    }
    return Status::ok();
}

Status pathfacts(const std::string& path, PathFacts& facts) {
    facts = PathFacts{};
    const DWORD attributes = attributesof(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return Status::ok();
        return failure(path, "cannot look at it", err);
    }
    facts.exists = true;
    facts.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.folder = !facts.link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.regular = !facts.link && !facts.folder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    // Owners are ACLs' business on Windows; the user's own profile folders are his.
    facts.ownedbyuser = true;
    facts.ownedbyroot = true;
    return Status::ok();
}

Status readownfile(const std::string& path, FileBytes& bytes, std::int64_t maxbytes) {
    bytes.clear();
    const DWORD attributes = attributesof(path);
    const auto refused = [&](const char* why) {
        return Status::error(path + ": not read: DepthPost did not make this file (" + why +
                             "); move it away");
    };
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            return refused("it is a link or another reparse point");
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return refused("it is a folder");
    }
    if (faults::injectfailure()) return injected(path, "cannot open");
    HandleGuard handle(::CreateFileW(syspath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return failure(path, "cannot open", ::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.get(), &info)) {
        return failure(path, "cannot read", ::GetLastError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return refused("it is a link or another reparse point");
    }
    if (::GetFileType(handle.get()) != FILE_TYPE_DISK) return refused("it is not a regular file");
    if (info.nNumberOfLinks != 1) return refused("it has other names (hard links)");
    const std::int64_t size =
        (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxbytes) {
        return Status::error(path + ": cannot read: the file is too large (" +
                             std::to_string(size) + " bytes)");
    }
    return readopen(handle.get(), path, size, bytes);
}

Status flushfolder(const std::string& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder;
    if (faults::injectfailure()) return injected(name, "cannot flush the folder to disk");
    // Windows writes a folder's entries through with the rename (MoveFileExW's write-through)
    // and lets no ordinary user flush a folder: there is nothing more to do than find it.
    if (!isfolder(name)) {
        return failure(name, "cannot flush the folder to disk", ERROR_PATH_NOT_FOUND);
    }
    return Status::ok();
}

Status resolvedpath(const std::string& path, std::string& resolved) {
    resolved.clear();
    std::wstring full;
    if (!native::fullpathname(widen(path.empty() ? std::string(".") : path), full)) {
        return failure(path, "cannot resolve the path", ::GetLastError());
    }
    resolved = native::narrow(native::resolvedform(full));
    return Status::ok();
}

std::string systempath(const std::string& path) {
    // A drive's current folder ("C:bad") or the current drive's root ("\bad") stands for
    // another folder in every process; a part's trailing dots and blanks are dropped by every
    // call. Both as Windows takes them: the full path.
    const std::size_t root = pathrootlength(path);
    bool plain = root == 0 || isabsolutepath(path);
    for (std::size_t from = root; plain && from < path.size();) {
        std::size_t to = from;
        while (to < path.size() && !ispathseparator(path[to])) ++to;
        const std::string_view part(path.data() + from, to - from);
        if (!part.empty() && part != "." && part != ".." &&
            (part.back() == '.' || part.back() == ' ')) {
            plain = false;
        }
        from = to + 1;
    }
    std::wstring full;
    if (plain || !native::fullpathname(widen(path), full)) return path;
    return native::narrow(full);
}

namespace native {

bool fileidentity(const std::string& path, FileIdentity& identity) {
    HandleGuard handle(::CreateFileW(syspath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.valid() || !::GetFileInformationByHandle(handle.get(), &info)) return false;
    identity = {info.dwVolumeSerialNumber,
                (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

bool samepathtext(const std::string& a, const std::string& b) {
    return ::CompareStringOrdinal(widen(a).c_str(), -1, widen(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace native

bool folderwritable(const std::string& folder) {
    // Windows' access rights are not in the attributes: the only sure test is making a file,
    // which goes again when its handle closes.
    if (!isfolder(folder)) return false;
    const std::string probe = temporaryname(withseparator(folder) + "depthpost-probe");
    const HANDLE handle =
        ::CreateFileW(syspath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
}

InPlaceFile::InPlaceFile(InPlaceFile&& other) noexcept
    : fd_(other.fd_),
      size_(other.size_),
      path_(std::move(other.path_)),
      mirror_(other.mirror_),
      readStamp_(other.readStamp_),
      unflushed_(other.unflushed_) {
    other.fd_ = -1;
    other.mirror_ = nullptr;
}

// The file is held as a C runtime descriptor over its handle (_open_osfhandle), so that the
// class keeps one member on every platform; _close closes the handle.
namespace {
HANDLE handleoffd(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}
}  // namespace

InPlaceFile& InPlaceFile::operator=(InPlaceFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::_close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        path_ = std::move(other.path_);
        mirror_ = other.mirror_;
        readStamp_ = other.readStamp_;
        unflushed_ = other.unflushed_;
        other.fd_ = -1;
        other.mirror_ = nullptr;
    }
    return *this;
}

InPlaceFile::~InPlaceFile() {
    if (fd_ >= 0) ::_close(fd_);
}

Status InPlaceFile::open(const std::string& path) {
    path_ = path;
    if (faults::injectfailure()) return injected(path, "cannot open for writing");
    HandleGuard handle(INVALID_HANDLE_VALUE);
    std::int64_t size = 0;
    if (Status opened = openexisting(path, GENERIC_READ | GENERIC_WRITE, "cannot open for writing",
                                     handle, &size);
        !opened) {
        if (opened.message().find("not a regular file") != std::string::npos) {
            return Status::error(path + ": cannot write: not a regular file");
        }
        return opened;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), 0);
    if (fd < 0) return Status::error(path + ": cannot open for writing: out of descriptors");
    handle.release();
    size_ = size;
    fd_ = fd;
    unflushed_ = false;
    return Status::ok();
}

Status InPlaceFile::write(std::int64_t position, std::string_view bytes) {
    if (fd_ < 0) return Status::error(path_ + ": cannot write: the file is not open");
    const std::int64_t length = static_cast<std::int64_t>(bytes.size());
    if (position < 1 || position - 1 > size_ - length) {
        return Status::error(path_ + ": cannot write " + std::to_string(length) +
                             " bytes at position " + std::to_string(position) +
                             ": outside the file (" + std::to_string(size_) + " bytes)");
    }
    // The file as it is now: one that another program cut short since it was opened would be
    // padded out by a write past its end.
    LARGE_INTEGER now{};
    if (!::GetFileSizeEx(handleoffd(fd_), &now)) {
        return failure(path_, "cannot write", ::GetLastError());
    }
    if (position - 1 > now.QuadPart - length) {
        return Status::error(path_ +
                             ": another program has cut the file short while it was written "
                             "(the game saving the league?)");
    }
    unflushed_ = true;
    Status written = writeall(handleoffd(fd_), bytes.data(), bytes.size(), position - 1, path_);
    if (written && mirror_ != nullptr &&
        static_cast<std::size_t>(position - 1) + bytes.size() <= mirror_->size()) {
        mirror_->replace(static_cast<std::size_t>(position - 1), bytes.size(), bytes);
    }
    return written;
}

namespace {

// The file's identity and version as its handle shows them; unknown (size -1) on failure.
FileStamp stampof(HANDLE handle) {
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times)) {
        return stamp;
    }
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // 100-nanosecond steps.
    stamp.modified = times.LastWriteTime.QuadPart * 100;
    stamp.changed = times.ChangeTime.QuadPart * 100;
    return stamp;
}

// Whether path names the file the handle holds now.
bool stillatpath(HANDLE held, const std::string& path) {
    HandleGuard named(::CreateFileW(syspath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!named.valid()) return false;
    const FileStamp a = stampof(held);
    const FileStamp b = stampof(named.get());
    return a.known() && b.known() && a.device == b.device && a.inode == b.inode;
}

}  // namespace

Status InPlaceFile::readall(FileBytes& bytes) {
    bytes.clear();
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    const HANDLE handle = handleoffd(fd_);
    const FileStamp before = stampof(handle);
    if (!before.known()) return failure(path_, "cannot read", ::GetLastError());
    FileBytes buffer;
    char* data = buffer.makeunfilled(static_cast<std::size_t>(before.size));  // not filled first
    std::size_t done = 0;
    while (done < buffer.size()) {
        if (faults::injectfailure()) return injected(path_, "cannot read");
        std::size_t got = 0;
        if (Status read = readat(handle, data + done, buffer.size() - done,
                                 static_cast<std::int64_t>(done), got);
            !read) {
            return Status::error(path_ + ": cannot read: " + read.message());
        }
        if (got == 0) return Status::error(path_ + ": cannot read: the file shrank while read");
        done += got;
    }
    readStamp_ = stampof(handle);
    if (!(readStamp_ == before)) {
        return Status::error(path_ +
                             ": cannot read: another program wrote the file while it "
                             "was read");
    }
    size_ = before.size;
    bytes = std::move(buffer);
    return Status::ok();
}

Status InPlaceFile::checkunchanged() const {
    if (fd_ < 0) return Status::error(path_ + ": the file is not open");
    const HANDLE handle = handleoffd(fd_);
    if (!stillatpath(handle, path_)) {
        return Status::error(path_ +
                             ": another program has put a new file in its place since it was "
                             "read (the game saving the league?)");
    }
    if (readStamp_.known() && !(stampof(handle) == readStamp_)) {
        return Status::error(path_ +
                             ": another program has written the file since it was read (the "
                             "game saving the league?)");
    }
    return Status::ok();
}

Status InPlaceFile::checkstillatpath() const {
    if (fd_ < 0) return Status::error(path_ + ": the file is not open");
    if (!stillatpath(handleoffd(fd_), path_)) {
        return Status::error(path_ +
                             ": another program has put a new file in its place while it was "
                             "written (the game saving the league?)");
    }
    return Status::ok();
}

Status InPlaceFile::replaceall(std::string_view bytes) {
    if (fd_ < 0) return Status::error(path_ + ": cannot write: the file is not open");
    const HANDLE handle = handleoffd(fd_);
    unflushed_ = true;
    if (Status written = writeall(handle, bytes.data(), bytes.size(), 0, path_); !written) {
        return written;
    }
    if (faults::injectfailure()) return injected(path_, "cannot set the length");
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes.size());
    if (!::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end)) {
        return failure(path_, "cannot set the length", ::GetLastError());
    }
    size_ = static_cast<std::int64_t>(bytes.size());
    return Status::ok();
}

Status InPlaceFile::currentstamp(FileStamp& stamp) const {
    stamp = FileStamp{};
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    stamp = stampof(handleoffd(fd_));
    if (!stamp.known()) return failure(path_, "cannot read", ::GetLastError());
    return Status::ok();
}

Status InPlaceFile::currentsize(std::int64_t& size) const {
    size = -1;
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(handleoffd(fd_), &length)) {
        return failure(path_, "cannot read", ::GetLastError());
    }
    size = length.QuadPart;
    return Status::ok();
}

Status InPlaceFile::print(ContentsPrint& print) const {
    print = ContentsPrint{};
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    const HANDLE handle = handleoffd(fd_);
    return native::printinpieces(
        path_,
        [this, handle](char* data, std::size_t length, std::int64_t offset,
                       std::size_t& got) -> Status {
            if (faults::injectfailure()) return injected(path_, "cannot read");
            if (Status read = readat(handle, data, length, offset, got); !read) {
                return Status::error(path_ + ": cannot read: " + read.message());
            }
            return Status::ok();
        },
        print);
}

Status InPlaceFile::flush() {
    if (fd_ < 0) return Status::error(path_ + ": cannot flush to disk: the file is not open");
    Status synced = syncfile(handleoffd(fd_), path_);
    if (synced) unflushed_ = false;
    return synced;
}

Status InPlaceFile::close() {
    if (fd_ < 0) return Status::ok();
    // Nothing written since the last flush: nothing of this file's to flush.
    Status status = unflushed_ ? syncfile(handleoffd(fd_), path_) : Status::ok();
    unflushed_ = false;
    const int fd = fd_;
    fd_ = -1;
    if (faults::injectfailure()) {
        ::_close(fd);
        return status ? injected(path_, "cannot close") : status;
    }
    if (::_close(fd) != 0 && status) return Status::error(path_ + ": cannot close");
    return status;
}

}  // namespace dp::io
