// SPDX-License-Identifier: GPL-3.0-or-later
// The necessary work of `depthpost-cli undo`:
//   baseline_undo LEAGUE PLAYERS BACKUPS NAME
// What an undo must do, and why (three flushes in all):
// - exclusive locks on both game files and on the backup folder: one run at a time;
// - the record read whole (NAME.tbf1.source: which league, the prints before and after);
// - both game files read through a 128 KB buffer and printed (XXH3): undo puts the backups
//   back silently only over the files the run left, not over a week the game has played since;
// - both backups read whole and printed: they must be what the record says before they go
//   over the game files;
// - the record marked as restoring in place (one byte) and flushed (1 fsync): an undo cut off
//   halfway is then finished by the next command instead of being taken for a league that the
//   game changed. The byte is written in place, so no folder flush is needed for it;
// - both backups written over the game files in place, the files cut to their size and
//   flushed (2 fsyncs): the backups may go only once their bytes are back on disk;
// - the backups and the record deleted, not flushed: when a crash takes the deletions, the
//   next command finds a record that says restoring and game files that hold the backups'
//   bytes, and deletes them then.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "baseline.h"

static XXH64_hash_t streamprint(int fd, const char* path) {
    static char buffer[131072];
    XXH3_state_t* state = XXH3_createState();
    if (state == NULL || XXH3_64bits_reset(state) != XXH_OK) fail("hash", path);
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, at);
        if (got < 0) fail("read", path);
        if (got == 0) break;
        XXH3_64bits_update(state, buffer, (size_t)got);
        at += got;
    }
    const XXH64_hash_t print = XXH3_64bits_digest(state);
    XXH3_freeState(state);
    return print;
}

static void restore(int fd, const struct bytes* backup, const char* path) {
    writeall(fd, backup->data, backup->size, 0, path);
    if (ftruncate(fd, (off_t)backup->size) != 0 || fsync(fd) != 0) fail("fsync", path);
}

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const char* backups = argv[3];
    const char* name = argv[4];
    const int leagueFd = open(argv[1], O_RDWR | O_CLOEXEC);
    const int playerFd = open(argv[2], O_RDWR | O_CLOEXEC);
    if (leagueFd < 0 || playerFd < 0) fail("open", argv[1]);
    lockfile(leagueFd, F_WRLCK, argv[1]);
    lockfile(playerFd, F_WRLCK, argv[2]);
    const int folderFd = open(backups, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || flock(folderFd, LOCK_EX | LOCK_NB) != 0) fail("lock", backups);

    char recordPath[4096];
    char leagueBackup[4096];
    char playerBackup[4096];
    snprintf(recordPath, sizeof recordPath, "%s/%s.tbf1.source", backups, name);
    snprintf(leagueBackup, sizeof leagueBackup, "%s/%s.tbf1", backups, name);
    snprintf(playerBackup, sizeof playerBackup, "%s/%s.tbf2", backups, name);
    int recordFd = -1;
    struct bytes record = readwhole(recordPath, O_RDWR, &recordFd);
    volatile XXH64_hash_t seen = streamprint(leagueFd, argv[1]) ^ streamprint(playerFd, argv[2]);
    struct bytes league = readwhole(leagueBackup, O_RDONLY, NULL);
    struct bytes players = readwhole(playerBackup, O_RDONLY, NULL);
    seen ^= XXH3_64bits(league.data, league.size) ^ XXH3_64bits(players.data, players.size);
    (void)seen;

    writeall(recordFd, "R", 1, 0, recordPath);
    if (fsync(recordFd) != 0 || close(recordFd) != 0) fail("fsync", recordPath);
    restore(leagueFd, &league, argv[1]);
    restore(playerFd, &players, argv[2]);
    if (unlink(leagueBackup) != 0 || unlink(playerBackup) != 0 || unlink(recordPath) != 0)
        fail("unlink", leagueBackup);
    close(folderFd);
    close(playerFd);
    close(leagueFd);
    free(players.data);
    free(league.data);
    free(record.data);
    return 0;
}
