// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the baseline programs share: bare system calls, no buffering of our own, every
// failure a non-zero exit. Each baseline does one command's necessary work and nothing else;
// the caller (command_bench) gives it the sizes of what the command prints, so that it writes
// as many bytes to its output as the command does without building the same text.
#ifndef DEPTHPOST_BENCH_BASELINE_H
#define DEPTHPOST_BENCH_BASELINE_H

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct bytes {
    char* data;
    size_t size;
};

static inline void fail(const char* what, const char* path) {
    fprintf(stderr, "baseline: %s %s failed\n", what, path);
    exit(1);
}

// A shared (reading) or exclusive (writing) lock on the open file fd, of the kind the program
// takes: an open-file-description lock on one byte far past the end.
static inline void lockfile(int fd, short type, const char* path) {
    struct flock lock;
    memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = (off_t)1 << 62;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) fail("lock", path);
}

// The whole file at path, read into a fresh buffer of its size (not filled first); fd_out keeps
// the file open when not NULL (for its lock, or to write it in place), else it is closed. With
// lock (F_RDLCK or F_WRLCK) the file is locked before it is read.
static inline struct bytes readlocked(const char* path, int flags, short lock, int* fd_out) {
    struct bytes b = {NULL, 0};
    const int fd = open(path, flags | O_CLOEXEC);
    struct stat info;
    if (fd < 0) fail("open", path);
    if (lock != F_UNLCK) lockfile(fd, lock, path);
    if (fstat(fd, &info) != 0) fail("open", path);
    b.size = (size_t)info.st_size;
    b.data = malloc(b.size + 1);
    if (b.data == NULL) fail("malloc", path);
    for (size_t done = 0; done < b.size;) {
        const ssize_t got = pread(fd, b.data + done, b.size - done, (off_t)done);
        if (got <= 0) fail("read", path);
        done += (size_t)got;
    }
    if (fd_out != NULL) {
        *fd_out = fd;
    } else {
        close(fd);
    }
    return b;
}

static inline struct bytes readwhole(const char* path, int flags, int* fd_out) {
    return readlocked(path, flags, F_UNLCK, fd_out);
}

// Both game files, each locked (F_RDLCK to read them, F_WRLCK to write them) and read whole, and
// kept open with their locks.
struct gamefiles {
    struct bytes league, players;
    int leagueFd, playerFd;
};
static inline struct gamefiles readgamefiles(const char* league, const char* players, short lock) {
    const int flags = lock == F_WRLCK ? O_RDWR : O_RDONLY;
    struct gamefiles files;
    files.league = readlocked(league, flags, lock, &files.leagueFd);
    files.players = readlocked(players, flags, lock, &files.playerFd);
    return files;
}

static inline void writeall(int fd, const char* data, size_t size, off_t at, const char* path) {
    for (size_t done = 0; done < size;) {
        const ssize_t put = pwrite(fd, data + done, size - done, at + (off_t)done);
        if (put <= 0) fail("write", path);
        done += (size_t)put;
    }
}

// A line of output of size bytes in one write, as the command's lines are written.
static inline void printbytes(int fd, size_t size) {
    if (size == 0) return;
    char* text = malloc(size);
    if (text == NULL) fail("malloc", "output");
    memset(text, 'x', size);
    text[size - 1] = '\n';
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(fd, text + done, size - done);
        if (put <= 0) fail("write", "output");
        done += (size_t)put;
    }
    free(text);
}

static inline void syncfolder(const char* folder) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) fail("fsync", folder);
    close(fd);
}

// The names in folder of prefix and two more characters (LEAGUE.Dnn), letter case ignored,
// each read whole: the update files of a league.
static inline int readupdatefiles(const char* folder, const char* prefix) {
    DIR* dir = opendir(folder);
    if (dir == NULL) fail("opendir", folder);
    const size_t length = strlen(prefix);
    int count = 0;
    char path[4096];
    for (const struct dirent* entry; (entry = readdir(dir)) != NULL;) {
        if (entry->d_type != DT_REG || strlen(entry->d_name) != length + 2 ||
            strncasecmp(entry->d_name, prefix, length) != 0 || !isdigit(entry->d_name[length]) ||
            !isdigit(entry->d_name[length + 1])) {
            continue;
        }
        snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
        struct bytes file = readwhole(path, O_RDONLY, NULL);
        free(file.data);
        ++count;
    }
    closedir(dir);
    return count;
}

// The names in folder that match as above, without reading them: a scan.
static inline int countupdatefiles(const char* folder, const char* prefix) {
    DIR* dir = opendir(folder);
    if (dir == NULL) fail("opendir", folder);
    const size_t length = strlen(prefix);
    int count = 0;
    for (const struct dirent* entry; (entry = readdir(dir)) != NULL;) {
        if (entry->d_type == DT_REG && strlen(entry->d_name) == length + 2 &&
            strncasecmp(entry->d_name, prefix, length) == 0) {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

static inline size_t sizearg(const char* text) {
    return (size_t)strtoul(text, NULL, 10);
}

#endif
