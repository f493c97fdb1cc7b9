// SPDX-License-Identifier: GPL-3.0-or-later
// Locks on Linux: an open-file-description lock on a game file's far byte, flock() on a folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/lockplatform.h"

namespace dp::io::lockplatform {

const bool kLocksReplacedFiles = true;

Status openforlock(const std::string& path, LockKind kind, Target target, Opened& opened,
                   FileKey& key) {
    const bool folder = target == Target::folder;
    // O_NONBLOCK: opening a named pipe would otherwise wait for its other end. An exclusive
    // record lock needs a file open for writing.
    const int access = !folder && kind == LockKind::exclusive ? O_RDWR : O_RDONLY;
    const int flags = access | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int err = errno;
        // An exclusive lock opens for writing, which a folder refuses right here; a shared one
        // opens the folder and is caught by the file type test below. Both give the same message.
        if (err == EISDIR) return Status::error(path + ": cannot read: it is a folder");
        return Status::error(path + ": cannot open: " + std::strerror(err));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::error(path + ": cannot read: " + std::strerror(err));
    }
    if (!folder && !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Status::error(path + (S_ISDIR(info.st_mode) ? ": cannot read: it is a folder"
                                                           : ": cannot read: not a regular file"));
    }
    // Filled in only on success; every failure above has already closed fd, so the caller then has
    // nothing to close.
    opened.handle = fd;
    key = {static_cast<unsigned long long>(info.st_dev),
           static_cast<unsigned long long>(info.st_ino)};
    return Status::ok();
}

Status keyofpath(const std::string& path, FileKey& key) {
    struct stat info {};
    // stat() follows symbolic links as open() does, so this key can be compared with the one from
    // openforlock.
    if (::stat(path.c_str(), &info) != 0) {
        return Status::error(path + ": cannot read: " + std::strerror(errno));
    }
    key = {static_cast<unsigned long long>(info.st_dev),
           static_cast<unsigned long long>(info.st_ino)};
    return Status::ok();
}

Attempt trylock(Opened& opened, LockKind kind, Target target, std::string& message) {
    const bool folder = target == Target::folder;
    const int fd = static_cast<int>(opened.handle);
    for (;;) {
        int result = 0;
        if (folder) {
            // A folder cannot be opened for writing, which an exclusive record lock would need;
            // flock() works on a read-only descriptor.
            result = ::flock(fd, (kind == LockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
        } else {
            // The zeroed structure matters: F_OFD_SETLK demands that l_pid is 0.
            struct flock range {};
            range.l_type = kind == LockKind::exclusive ? F_WRLCK : F_RDLCK;
            range.l_whence = SEEK_SET;
            range.l_start = static_cast<off_t>(kLockByte);
            range.l_len = 1;
            // The lock belongs to the open file, not to the process, so closing another descriptor
            // of the same file does not drop it, as it would with F_SETLK.
            result = ::fcntl(fd, F_OFD_SETLK, &range);
        }
        if (result == 0) {
            opened.locked = true;
            return Attempt::granted;
        }
        const int err = errno;
        // A signal is no answer about the lock, so the try is repeated at once.
        if (err == EINTR) continue;
        // A conflict has several names: flock() reports EWOULDBLOCK, fcntl() EAGAIN or EACCES. The
        // caller tries again on busy and gives up on failed.
        if (err == EWOULDBLOCK || err == EAGAIN || err == EACCES) return Attempt::busy;
        message = std::strerror(err);
        return Attempt::failed;
    }
}

void close(Opened& opened) {
    if (opened.handle >= 0) ::close(static_cast<int>(opened.handle));  // releases the lock
    opened = Opened{};
}

}  // namespace dp::io::lockplatform
