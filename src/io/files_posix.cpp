// SPDX-License-Identifier: GPL-3.0-or-later
// files.h on Linux: file descriptors, fsync, rename and the kernel's copy.
#include "io/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <system_error>

#include "io/faults.h"
#include "io/native.h"
#include "io/text.h"

namespace dp::io {
namespace fs = std::filesystem;

namespace native {

void prefault(char* data, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::size_t kLarge = std::size_t{1} << 20;
    if (length < kLarge) return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // Only the pages that lie wholly inside the buffer.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + length) / page * page;
    if (to <= from) return;
    const std::size_t pages = (to - from) / page;
    // Memory the allocator hands out again is mostly present already: asking the kernel to make
    // it present then costs more than it saves.
    std::vector<unsigned char> present(pages);
    if (::mincore(reinterpret_cast<void*>(from), to - from, present.data()) != 0) return;
    std::size_t resident = 0;
    for (unsigned char p : present) resident += p & 1U;
    if (resident * 2 >= pages) return;
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)length;
#endif
}

fs::path fspath(const std::string& path) {
    return fs::path(path);
}

std::string frompath(const fs::path& path) {
    return path.string();
}

Status listentries(const std::string& folder, bool folders,
                   const std::function<bool(std::string_view)>& matches,
                   std::vector<std::string>& names) {
    // readdir with the entry's type: no path is built and no file looked at for a name that
    // does not match, which is nearly every name of a crowded folder.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    const auto failed = [&](int err) {
        return Status::error(folder + ": cannot list the folder: " + std::strerror(err));
    };
    if (dir == nullptr) return failed(errno);
    const mode_t wanted = folders ? S_IFDIR : S_IFREG;
    Status status = Status::ok();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) status = failed(errno);
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || !matches(name)) continue;
        bool kind = false;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // The file system does not say, or a link: what it leads to counts.
            struct stat info {};
            kind = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 &&
                   (info.st_mode & S_IFMT) == wanted;
        } else {
            kind = entry->d_type == (folders ? DT_DIR : DT_REG);
        }
        if (kind) names.emplace_back(name);
    }
    ::closedir(dir);
    return status;
}

}  // namespace native

namespace {

using native::injected;
using native::temporaryname;

Status failure(const std::string& path, const std::string& what, int err) {
    // A path that holds a line break stays one line of the message.
    return Status::error(shownbytes(path) + ": " + what + ": " + std::strerror(err));
}

// Closes fd on every path out of a scope.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

Status writeall(int fd, const char* data, std::size_t length, std::int64_t offset,
                const std::string& path) {
    while (length > 0) {
        if (faults::injectfailure()) return injected(path, "cannot write");
        ssize_t written = ::pwrite(fd, data, length, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) continue;
            return failure(path, "cannot write", errno);
        }
        if (written == 0) return Status::error(path + ": cannot write: short write");
        data += written;
        length -= static_cast<std::size_t>(written);
        offset += written;
    }
    return Status::ok();
}

// Writes pieces one after the other from the file's start, many pieces a system call (a plan's
// bytes as read come in thousands of pieces).
Status writepieces(int fd, const std::vector<std::string_view>& pieces, const std::string& path) {
    constexpr std::size_t kPiecesACall = 512;  // well below every system's IOV_MAX
    std::vector<iovec> vectors;
    vectors.reserve(std::min(pieces.size(), kPiecesACall));
    std::int64_t offset = 0;
    for (std::size_t first = 0; first < pieces.size();) {
        vectors.clear();
        std::size_t length = 0;
        for (std::size_t i = first; i < pieces.size() && vectors.size() < kPiecesACall; ++i) {
            if (pieces[i].empty()) continue;
            vectors.push_back({const_cast<char*>(pieces[i].data()), pieces[i].size()});
            length += pieces[i].size();
        }
        first += std::min(pieces.size() - first, kPiecesACall);
        // What a call leaves unwritten (a short write) goes out piece by piece.
        std::size_t done = 0;
        while (done < length) {
            if (faults::injectfailure()) return injected(path, "cannot write");
            const ssize_t written =
                ::pwritev(fd, vectors.data(), static_cast<int>(vectors.size()), offset);
            if (written < 0) {
                if (errno == EINTR) continue;
                return failure(path, "cannot write", errno);
            }
            if (written == 0) return Status::error(path + ": cannot write: short write");
            done += static_cast<std::size_t>(written);
            offset += written;
            // Drop what was written from the front of the vectors.
            auto left = static_cast<std::size_t>(written);
            std::size_t drop = 0;
            while (drop < vectors.size() && left >= vectors[drop].iov_len) {
                left -= vectors[drop].iov_len;
                ++drop;
            }
            vectors.erase(vectors.begin(), vectors.begin() + static_cast<std::ptrdiff_t>(drop));
            if (left > 0) {
                vectors.front().iov_base = static_cast<char*>(vectors.front().iov_base) + left;
                vectors.front().iov_len -= left;
            }
        }
    }
    return Status::ok();
}

Status syncfile(int fd, const std::string& path) {
    if (faults::injectfailure()) return injected(path, "cannot flush to disk");
    if (::fsync(fd) != 0) return failure(path, "cannot flush to disk", errno);
    return Status::ok();
}

// Flushes the folder that holds path so that a rename in it survives a crash, as well as it
// can: no operation of the fault hook, and no outcome (see flushfolder for one).
void syncfolder(const std::string& path) {
    const int fd = ::open(folderofpath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Writes a temporary file with produce(fd), flushes it and renames it over path.
template <typename Produce>
Status replacefile(const std::string& path, mode_t mode, Produce produce,
                   FolderFlush folder = FolderFlush::bestEffort) {
    std::string temp = temporaryname(path);
    if (faults::injectfailure()) return injected(path, "cannot create");
    FdGuard fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0) return failure(path, "cannot create", errno);
    Status status = produce(fd.get(), temp);
    if (status) status = syncfile(fd.get(), path);
    if (status) {
        int raw = fd.release();
        if (faults::injectfailure()) {
            ::close(raw);
            status = injected(path, "cannot close");
        } else if (::close(raw) != 0) {
            status = failure(path, "cannot close", errno);
        }
    }
    if (status) {
        if (faults::injectfailure()) {
            status = injected(path, "cannot replace");
        } else if (::rename(temp.c_str(), path.c_str()) != 0) {
            status = failure(path, "cannot replace", errno);
        }
    }
    if (!status) {
        ::unlink(temp.c_str());
        return status;
    }
    // The new file is in place, and stays so: a failed flush of its folder is not reported here
    // (the old file is gone already). Callers for whom the rename must survive a crash before
    // they go on flush the folder themselves (flushfolder) and stop when that fails.
    if (folder == FolderFlush::bestEffort) syncfolder(path);
    return Status::ok();
}

mode_t modeforexisting(const std::string& path, mode_t fallback) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    return fallback;
}

}  // namespace

namespace {

// Opens path for reading into fd and fills info, refusing what is not a regular file. O_NONBLOCK:
// a named pipe must be refused here, not waited on for a writer.
Status openregularfile(const std::string& path, FdGuard& fd, struct stat& info) {
    if (faults::injectfailure()) return injected(path, "cannot open");
    fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return failure(path, "cannot open", errno);
    if (::fstat(fd.get(), &info) != 0) return failure(path, "cannot read", errno);
    if (S_ISDIR(info.st_mode)) return Status::error(path + ": cannot read: it is a folder");
    if (!S_ISREG(info.st_mode)) return Status::error(path + ": cannot read: not a regular file");
    return Status::ok();
}

// Reads the first length bytes of the file open as fd (fewer when it has shrunk meanwhile: what
// is there is kept) into bytes; on error bytes is left empty.
Status readopen(int fd, const std::string& path, std::int64_t length, FileBytes& bytes) {
    char* buffer = bytes.makeunfilled(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (faults::injectfailure()) {
            bytes.clear();
            return injected(path, "cannot read");
        }
        const ssize_t got = ::read(fd, buffer + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            bytes.clear();
            return failure(path, "cannot read", errno);
        }
        if (got == 0) break;  // the file shrank while being read: keep what is there
        done += static_cast<std::size_t>(got);
    }
    bytes.keepfirst(done);
    return Status::ok();
}

// Reads at most length bytes (the whole file when length < 0) of the regular file at path.
Status readfile(const std::string& path, FileBytes& bytes, std::int64_t maxbytes,
                std::int64_t length) {
    bytes.clear();
    FdGuard fd(-1);
    struct stat info {};
    if (Status opened = openregularfile(path, fd, info); !opened) return opened;
    if (info.st_size > maxbytes) {
        return Status::error(path + ": cannot read: the file is too large (" +
                             std::to_string(info.st_size) + " bytes)");
    }
    const std::int64_t wanted =
        length < 0 ? info.st_size : std::min<std::int64_t>(length, info.st_size);
    return readopen(fd.get(), path, wanted, bytes);
}

// Why the file at path, as info shows it, is not one the program made for this user; empty
// when it is.
std::string notownfile(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (info.st_uid != ::geteuid()) {
        return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    if (info.st_nlink != 1) return "it has other names (hard links)";
    return std::string();
}

// readfile for a file of the program's own (readownfile): opened without following a link, and
// refused unless it is a regular file of this user's with one name.
Status readown(const std::string& path, FileBytes& bytes, std::int64_t maxbytes) {
    bytes.clear();
    if (faults::injectfailure()) return injected(path, "cannot open");
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int err = errno;
        struct stat info {};
        if (err == ELOOP && ::lstat(path.c_str(), &info) == 0) {
            return Status::error(shownbytes(path) +
                                 ": not read: DepthPost did not make this file (" +
                                 notownfile(info) + "); move it away");
        }
        return failure(path, "cannot open", err);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failure(path, "cannot read", errno);
    if (const std::string why = notownfile(info); !why.empty()) {
        return Status::error(shownbytes(path) + ": not read: DepthPost did not make this file (" +
                             why + "); move it away");
    }
    if (info.st_size > maxbytes) {
        return Status::error(path + ": cannot read: the file is too large (" +
                             std::to_string(info.st_size) + " bytes)");
    }
    return readopen(fd.get(), path, info.st_size, bytes);
}

}  // namespace

Status readownfile(const std::string& path, FileBytes& bytes, std::int64_t maxbytes) {
    return readown(path, bytes, maxbytes);
}

namespace native {

Status readinpieces(const std::string& path, std::size_t chunk,
                    const std::function<void(std::string_view)>& take) {
    FdGuard fd(-1);
    struct stat info {};
    if (Status opened = openregularfile(path, fd, info); !opened) return opened;
    FileBytes buffer;
    char* data = buffer.makeunfilled(chunk);
    for (;;) {
        if (faults::injectfailure()) return injected(path, "cannot read");
        const ssize_t got = ::read(fd.get(), data, chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failure(path, "cannot read", errno);
        }
        if (got == 0) break;
        take(std::string_view(data, static_cast<std::size_t>(got)));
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
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return failure(path, "cannot open", errno);
    std::string buffer;
    char block[16384];
    for (;;) {
        if (faults::injectfailure()) return injected(path, "cannot read");
        ssize_t got = ::read(fd.get(), block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            return failure(path, "cannot read", errno);
        }
        if (got == 0) break;
        if (static_cast<std::int64_t>(buffer.size()) + got > maxbytes) {
            return Status::error(path + ": cannot read: the file is too large (more than " +
                                 std::to_string(maxbytes) + " bytes)");
        }
        buffer.append(block, static_cast<std::size_t>(got));
    }
    bytes = std::move(buffer);
    return Status::ok();
}

Status writewholefile(const std::string& path, std::string_view bytes, FolderFlush folder) {
    return replacefile(
        path, modeforexisting(path, 0644),
        [&](int fd, const std::string&) {
            return writeall(fd, bytes.data(), bytes.size(), 0, path);
        },
        folder);
}

Status writewholefile(const std::string& path, std::string_view bytes, FolderFlush folder,
                      FileMode mode) {
    return replacefile(
        path, static_cast<mode_t>(mode & 0666),
        [&](int fd, const std::string&) {
            return writeall(fd, bytes.data(), bytes.size(), 0, path);
        },
        folder);
}

Status writewholefile(const std::string& path, const std::vector<std::string_view>& pieces,
                      FolderFlush folder, FileMode mode) {
    return replacefile(
        path, static_cast<mode_t>(mode & 0666),
        [&](int fd, const std::string&) { return writepieces(fd, pieces, path); }, folder);
}

FileMode modelike(const std::string& like) {
    struct stat info {};
    if (::stat(like.c_str(), &info) != 0) return 0600;
    return static_cast<FileMode>(info.st_mode & 0666);
}

Status copyfilesafely(const std::string& from, const std::string& to) {
    if (faults::injectfailure()) return injected(from, "cannot open");
    FdGuard source(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0) return failure(from, "cannot open", errno);
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return failure(from, "cannot read", errno);
    if (!S_ISREG(info.st_mode)) return Status::error(from + ": cannot copy: not a regular file");
    const std::int64_t length = info.st_size;
    return replacefile(to, info.st_mode & 0777, [&](int target, const std::string&) -> Status {
        std::int64_t done = 0;
        while (done < length) {
            if (faults::injectfailure()) return injected(to, "cannot copy");
            ssize_t copied = ::copy_file_range(source.get(), nullptr, target, nullptr,
                                               static_cast<std::size_t>(length - done), 0);
            if (copied < 0) {
                if (errno == EINTR) continue;
                if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
                    break;  // fall back to read and write below
                return failure(to, "cannot copy", errno);
            }
            if (copied == 0) break;
            done += copied;
        }
        // Fallback for file systems without copy_file_range, and for a source that is
        // shorter than it claimed. The buffer is only made when needed: filling a megabyte
        // for every copy cost more than the copies of small files themselves.
        std::string chunk;
        if (done < length) chunk.assign(1 << 20, '\0');
        while (done < length) {
            ssize_t got = ::pread(source.get(), chunk.data(), chunk.size(), done);
            if (got < 0) {
                if (errno == EINTR) continue;
                return failure(from, "cannot read", errno);
            }
            if (got == 0) {
                return Status::error(from + ": cannot copy: the file shrank while copying");
            }
            Status status = writeall(target, chunk.data(), static_cast<std::size_t>(got), done, to);
            if (!status) return status;
            done += got;
        }
        return Status::ok();
    });
}

Status overwritefile(const std::string& path, std::string_view bytes) {
    if (faults::injectfailure()) return injected(path, "cannot open for writing");
    FdGuard fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));  // never O_CREAT
    if (fd.get() < 0) return failure(path, "cannot open for writing", errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failure(path, "cannot read", errno);
    if (!S_ISREG(info.st_mode)) return Status::error(path + ": cannot write: not a regular file");
    if (Status written = writeall(fd.get(), bytes.data(), bytes.size(), 0, path); !written) {
        return written;
    }
    if (faults::injectfailure()) return injected(path, "cannot set the length");
    if (::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
        return failure(path, "cannot set the length", errno);
    }
    if (Status synced = syncfile(fd.get(), path); !synced) return synced;
    const int raw = fd.release();
    if (faults::injectfailure()) {
        ::close(raw);
        return injected(path, "cannot close");
    }
    if (::close(raw) != 0) return failure(path, "cannot close", errno);
    return Status::ok();
}

Status removefile(const std::string& path, FolderFlush folder) {
    if (faults::injectfailure()) return injected(path, "cannot delete");
    if (::unlink(path.c_str()) != 0) return failure(path, "cannot delete", errno);
    // Best effort: a deletion that a crash undoes leaves a file that the next run clears up.
    if (folder == FolderFlush::bestEffort) syncfolder(path);
    return Status::ok();
}

Status renamefile(const std::string& from, const std::string& to, FolderFlush folder) {
    if (faults::injectfailure()) return injected(to, "cannot replace");
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return failure(to, "cannot replace it with " + from, errno);
    }
    // As replacefile: callers that need it flush the folder themselves.
    if (folder == FolderFlush::bestEffort) syncfolder(to);
    return Status::ok();
}

Status resolvelinks(const std::string& path, std::string& target) {
    constexpr int kMostLinks = 40;
    std::string current = path;
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = std::move(current);
            return Status::ok();
        }
        // st_size is the link text's length; allow one byte more to see that it was all read.
        std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0) return failure(current, "cannot read the link", errno);
        if (static_cast<std::size_t>(length) >= text.size() || length == 0) {
            return Status::error(current + ": cannot read the link: it changed while read");
        }
        text.resize(static_cast<std::size_t>(length));
        if (text.front() != '/') {
            const std::size_t slash = current.rfind('/');
            text =
                (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + text;
        }
        current = std::move(text);
    }
    return Status::error(path + ": cannot follow the link: more than " +
                         std::to_string(kMostLinks) + " links in a row");
}

Status createfileifmissing(const std::string& path, bool& created) {
    created = false;
    if (faults::injectfailure()) return injected(path, "cannot create");
    FdGuard fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        if (errno == EEXIST) return Status::ok();
        return failure(path, "cannot create", errno);
    }
    created = true;
    syncfolder(path);
    return Status::ok();
}

bool isregularfile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool pathexists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isfolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Status native::makefolder(const std::string& path, const std::string& folder, FileMode mode) {
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode & 0777)) != 0 && errno != EEXIST) {
        return failure(folder, "cannot create the folder", errno);
    }
    return Status::ok();
}

Status flushfolder(const std::string& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder;
    if (faults::injectfailure()) return injected(name, "cannot flush the folder to disk");
    FdGuard fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return failure(name, "cannot flush the folder to disk", errno);
    if (::fsync(fd.get()) != 0) {
        // Some file systems cannot flush a folder at all; they keep nothing to lose by it.
        if (errno == EINVAL || errno == ENOTSUP) return Status::ok();
        return failure(name, "cannot flush the folder to disk", errno);
    }
    return Status::ok();
}

Status resolvedpath(const std::string& path, std::string& resolved) {
    resolved.clear();
    const std::string whole = path.empty() ? std::string(".") : path;
    if (char* real = ::realpath(whole.c_str(), nullptr); real != nullptr) {
        resolved = real;
        std::free(real);
        return Status::ok();
    }
    if (errno != ENOENT) return failure(path, "cannot resolve the path", errno);
    // A file that is not there (yet): its folder resolved, then its own name.
    const std::string folder = folderofpath(whole);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (real == nullptr) return failure(path, "cannot resolve the path", errno);
    resolved = withseparator(real) + nameofpath(whole);
    std::free(real);
    return Status::ok();
}

std::string systempath(const std::string& path) {
    return path;  // Linux takes every path as it is
}

bool native::fileidentity(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    identity = {static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino)};
    return true;
}

bool native::samepathtext(const std::string& a, const std::string& b) {
    return a == b;
}

bool folderwritable(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

namespace {

PathFacts factsof(const struct stat& info) {
    PathFacts facts;
    facts.exists = true;
    facts.link = S_ISLNK(info.st_mode);
    facts.regular = S_ISREG(info.st_mode);
    facts.folder = S_ISDIR(info.st_mode);
    facts.owner = static_cast<std::uint32_t>(info.st_uid);
    facts.ownedbyuser = info.st_uid == ::geteuid();
    facts.ownedbyroot = info.st_uid == 0;
    facts.otherswrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    facts.sticky = (info.st_mode & S_ISVTX) != 0;
    facts.links = static_cast<std::uint64_t>(info.st_nlink);
    return facts;
}

}  // namespace

Status pathfacts(const std::string& path, PathFacts& facts) {
    facts = PathFacts{};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Status::ok();
        return failure(path, "cannot look at it", errno);
    }
    facts = factsof(info);
    return Status::ok();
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

InPlaceFile& InPlaceFile::operator=(InPlaceFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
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
    if (fd_ >= 0) ::close(fd_);
}

Status InPlaceFile::open(const std::string& path) {
    path_ = path;
    if (faults::injectfailure()) return injected(path, "cannot open for writing");
    FdGuard fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));  // never O_CREAT
    if (fd.get() < 0) return failure(path, "cannot open for writing", errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failure(path, "cannot read", errno);
    if (!S_ISREG(info.st_mode)) return Status::error(path + ": cannot write: not a regular file");
    size_ = info.st_size;
    fd_ = fd.release();
    unflushed_ = false;
    return Status::ok();
}

namespace {

FileStamp stampof(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(info.st_dev);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    stamp.size = info.st_size;
    stamp.modified = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changed = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

}  // namespace

Status InPlaceFile::readall(FileBytes& bytes) {
    bytes.clear();
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return failure(path_, "cannot read", errno);
    FileBytes buffer;
    char* data = buffer.makeunfilled(static_cast<std::size_t>(info.st_size));  // not filled first
    std::size_t done = 0;
    while (done < buffer.size()) {
        if (faults::injectfailure()) return injected(path_, "cannot read");
        const ssize_t got =
            ::pread(fd_, data + done, buffer.size() - done, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return failure(path_, "cannot read", errno);
        }
        if (got == 0) return Status::error(path_ + ": cannot read: the file shrank while read");
        done += static_cast<std::size_t>(got);
    }
    struct stat after {};
    if (::fstat(fd_, &after) != 0) return failure(path_, "cannot read", errno);
    readStamp_ = stampof(after);
    if (!(readStamp_ == stampof(info))) {
        return Status::error(path_ +
                             ": cannot read: another program wrote the file while it "
                             "was read");
    }
    size_ = info.st_size;
    bytes = std::move(buffer);
    return Status::ok();
}

namespace {

// Ok when path still names the file open as fd (held gets its state); else the error says that
// another program put a new file in its place (when: "since it was read", "while it was
// written").
Status samefileatpath(int fd, const std::string& path, const char* when, struct stat& held) {
    if (fd < 0) return Status::error(path + ": the file is not open");
    struct stat named {};
    if (::fstat(fd, &held) != 0) return failure(path, "cannot read", errno);
    if (::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        return Status::error(path + ": another program has put a new file in its place " + when +
                             " (the game saving the league?)");
    }
    return Status::ok();
}

}  // namespace

Status InPlaceFile::checkunchanged() const {
    struct stat held {};
    if (Status same = samefileatpath(fd_, path_, "since it was read", held); !same) return same;
    if (readStamp_.known() && !(stampof(held) == readStamp_)) {
        return Status::error(path_ +
                             ": another program has written the file since it was read (the "
                             "game saving the league?)");
    }
    return Status::ok();
}

Status InPlaceFile::checkstillatpath() const {
    struct stat held {};
    return samefileatpath(fd_, path_, "while it was written", held);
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
    // padded out with zeros by a write past its end.
    struct stat now {};
    if (::fstat(fd_, &now) != 0) return failure(path_, "cannot write", errno);
    if (position - 1 > now.st_size - length) {
        return Status::error(path_ +
                             ": another program has cut the file short while it was written "
                             "(the game saving the league?)");
    }
    unflushed_ = true;
    Status written = writeall(fd_, bytes.data(), bytes.size(), position - 1, path_);
    if (written && mirror_ != nullptr &&
        static_cast<std::size_t>(position - 1) + bytes.size() <= mirror_->size()) {
        mirror_->replace(static_cast<std::size_t>(position - 1), bytes.size(), bytes);
    }
    return written;
}

Status InPlaceFile::replaceall(std::string_view bytes) {
    if (fd_ < 0) return Status::error(path_ + ": cannot write: the file is not open");
    unflushed_ = true;
    if (Status written = writeall(fd_, bytes.data(), bytes.size(), 0, path_); !written) {
        return written;
    }
    if (faults::injectfailure()) return injected(path_, "cannot set the length");
    if (::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) {
        return failure(path_, "cannot set the length", errno);
    }
    size_ = static_cast<std::int64_t>(bytes.size());
    return Status::ok();
}

Status InPlaceFile::currentstamp(FileStamp& stamp) const {
    stamp = FileStamp{};
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return failure(path_, "cannot read", errno);
    stamp = stampof(info);
    return Status::ok();
}

Status InPlaceFile::currentsize(std::int64_t& size) const {
    size = -1;
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return failure(path_, "cannot read", errno);
    size = info.st_size;
    return Status::ok();
}

Status InPlaceFile::print(ContentsPrint& print) const {
    print = ContentsPrint{};
    if (fd_ < 0) return Status::error(path_ + ": cannot read: the file is not open");
    return native::printinpieces(
        path_,
        [this](char* data, std::size_t length, std::int64_t offset, std::size_t& got) -> Status {
            for (;;) {
                if (faults::injectfailure()) return injected(path_, "cannot read");
                const ssize_t read = ::pread(fd_, data, length, static_cast<off_t>(offset));
                if (read < 0 && errno == EINTR) continue;
                if (read < 0) return failure(path_, "cannot read", errno);
                got = static_cast<std::size_t>(read);
                return Status::ok();
            }
        },
        print);
}

Status InPlaceFile::flush() {
    if (fd_ < 0) return Status::error(path_ + ": cannot flush to disk: the file is not open");
    Status synced = syncfile(fd_, path_);
    if (synced) unflushed_ = false;
    return synced;
}

Status InPlaceFile::close() {
    if (fd_ < 0) return Status::ok();
    // Nothing written since the last flush: nothing of this file's to flush.
    Status status = unflushed_ ? syncfile(fd_, path_) : Status::ok();
    unflushed_ = false;
    int fd = fd_;
    fd_ = -1;
    if (faults::injectfailure()) {
        ::close(fd);
        return status ? injected(path_, "cannot close") : status;
    }
    if (::close(fd) != 0 && status) return failure(path_, "cannot close", errno);
    return status;
}

}  // namespace dp::io
