// SPDX-License-Identifier: GPL-3.0-or-later
// The necessary work of `depthpost-cli apply` (an update run with its backups):
//   baseline_apply LEAGUE PLAYERS FOLDER PREFIX BACKUPS NAME CHANGES OUT
// CHANGES lists the byte runs the run writes (made by the command bench from what a real run
// changed): "L|P OFFSET LENGTH\n" and LENGTH bytes, one entry after another. Reading it stands
// in for deciding them from the update files, which costs next to nothing beside the rest.
//
// What a run must do, and why (nine flushes in all):
// - exclusive locks on both game files and on the backup folder for the whole run: one run at
//   a time, and no reader sees a file halfway written;
// - a look for the record of a cut-off run (one stat): a cut-off run is settled before another;
// - the league file and the player file read whole, once, into one buffer each: the backups are
//   written from these bytes, the checks and the changes are made in them;
// - the folder listed and every update file of the league read whole;
// - a print (XXH3) of both files as read, and of both as the run leaves them: the record holds
//   them, so that a later command can tell a finished run, a cut-off one and a league that the
//   game changed since from each other;
// - the new backups NAME.tbf1.new and NAME.tbf2.new written beside the old ones from the
//   buffers, each flushed (2 fsyncs): their bytes must be on disk before anything names them
//   as a run's backups;
// - the record NAME.tbf1.source.new (which league, the four prints, the runs written), flushed
//   (1 fsync): with it a cut-off run can be put back;
// - the history's entry of the run: both files as read, compressed (zstd, level 1), written as
//   NAME.history/run-new, flushed with its folder (2 fsyncs): once the old backups are replaced
//   it is the only copy of the league before the earlier run;
// - the folder flushed once (1 fsync): the three new names on disk before the first game byte
//   changes. Before this flush no game byte has changed, so whatever part of the three a crash
//   keeps, nothing is lost;
// - the changed runs written in place, then both game files flushed (2 fsyncs): the run says
//   "updated" only for bytes on disk;
// - the entry renamed to its number and its folder flushed (1 fsync), before the backups go in
//   place: a crash must not leave the backups replaced and the entry unnamed;
// - the new backups and the record renamed over the old ones, not flushed: when a crash takes
//   the renames, the next command finds the new record, sees that the game files hold what it
//   says the run left, and finishes the renames;
// - the lines (OUT bytes) written in one write.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <errno.h>
#include <zstd.h>

#include "baseline.h"

// NAME.history/run-new: both files compressed one after the other, flushed with the folder.
static void writeentry(const char* backups, const char* name, const struct bytes* league,
                       const struct bytes* players) {
    char folder[4000];
    char path[4096];
    snprintf(folder, sizeof folder, "%s/%s.history", backups, name);
    if (mkdir(folder, 0700) != 0 && errno != EEXIST) fail("mkdir", folder);
    const size_t bound = ZSTD_compressBound(league->size) + ZSTD_compressBound(players->size);
    char* entry = malloc(bound);
    if (entry == NULL) fail("malloc", "entry");
    const size_t first = ZSTD_compress(entry, bound, league->data, league->size, 1);
    if (ZSTD_isError(first)) fail("compress", "league");
    const size_t second =
        ZSTD_compress(entry + first, bound - first, players->data, players->size, 1);
    if (ZSTD_isError(second)) fail("compress", "players");
    snprintf(path, sizeof path, "%s/run-new", folder);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail("create", path);
    writeall(fd, entry, first + second, 0, path);
    if (fsync(fd) != 0 || close(fd) != 0) fail("fsync", path);
    const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || fsync(folderFd) != 0) fail("fsync", folder);
    close(folderFd);
    free(entry);
}

// The entry given its number, the folder flushed.
static void numberentry(const char* backups, const char* name) {
    char from[4096];
    char to[4096];
    snprintf(from, sizeof from, "%s/%s.history/run-new", backups, name);
    snprintf(to, sizeof to, "%s/%s.history/run-000001", backups, name);
    if (rename(from, to) != 0) fail("rename", from);
    snprintf(from, sizeof from, "%s/%s.history", backups, name);
    const int folderFd = open(from, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || fsync(folderFd) != 0) fail("fsync", from);
    close(folderFd);
}

static void writenew(const char* folder, const char* name, const char* suffix, const char* data,
                     size_t size) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s%s.new", folder, name, suffix);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("create", path);
    writeall(fd, data, size, 0, path);
    if (fsync(fd) != 0 || close(fd) != 0) fail("fsync", path);
}

static void putinplace(const char* folder, const char* name, const char* suffix) {
    char from[4096];
    char to[4096];
    snprintf(to, sizeof to, "%s/%s%s", folder, name, suffix);
    snprintf(from, sizeof from, "%s/%s%s.new", folder, name, suffix);
    if (rename(from, to) != 0) fail("rename", from);
}

int main(int argc, char** argv) {
    if (argc != 9) return 2;
    const char* backups = argv[5];
    const char* name = argv[6];
    struct gamefiles game = readgamefiles(argv[1], argv[2], F_WRLCK);
    struct bytes league = game.league;
    struct bytes players = game.players;
    const int leagueFd = game.leagueFd;
    const int playerFd = game.playerFd;
    const int folderFd = open(backups, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || flock(folderFd, LOCK_EX | LOCK_NB) != 0) fail("lock", backups);
    char path[4096];
    struct stat info;
    snprintf(path, sizeof path, "%s/%s.tbf1.source.new", backups, name);
    if (stat(path, &info) == 0) fail("a cut-off run at", path);

    if (readupdatefiles(argv[3], argv[4]) <= 0) fail("no update files in", argv[3]);
    struct bytes changes = readwhole(argv[7], O_RDONLY, NULL);
    const XXH64_hash_t leagueBefore = XXH3_64bits(league.data, league.size);
    const XXH64_hash_t playerBefore = XXH3_64bits(players.data, players.size);

    writenew(backups, name, ".tbf1", league.data, league.size);
    writenew(backups, name, ".tbf2", players.data, players.size);
    writeentry(backups, name, &league, &players);

    // The changes made in the buffers (the backups are out), then the after prints.
    for (size_t at = 0; at < changes.size;) {
        char which = 0;
        long offset = 0;
        long length = 0;
        int used = 0;
        if (sscanf(changes.data + at, "%c %ld %ld\n%n", &which, &offset, &length, &used) != 3)
            fail("parse", argv[7]);
        struct bytes* file = which == 'L' ? &league : &players;
        if (offset < 0 || length < 0 || (size_t)(offset + length) > file->size)
            fail("range", argv[7]);
        memcpy(file->data + offset, changes.data + at + used, (size_t)length);
        at += (size_t)used + (size_t)length;
    }
    const XXH64_hash_t leagueAfter = XXH3_64bits(league.data, league.size);
    const XXH64_hash_t playerAfter = XXH3_64bits(players.data, players.size);
    char header[8192];
    const int headerSize = snprintf(
        header, sizeof header, "record\nleague %s\nplayers %s\n%016llx %016llx\n%016llx %016llx\n",
        argv[1], argv[2], (unsigned long long)leagueBefore, (unsigned long long)playerBefore,
        (unsigned long long)leagueAfter, (unsigned long long)playerAfter);
    char* record = malloc((size_t)headerSize + changes.size + 5);
    if (record == NULL) fail("malloc", "record");
    memcpy(record, header, (size_t)headerSize);
    memcpy(record + headerSize, changes.data, changes.size);
    memcpy(record + headerSize + changes.size, "end\n", 4);
    writenew(backups, name, ".tbf1.source", record, (size_t)headerSize + changes.size + 4);
    if (fsync(folderFd) != 0) fail("fsync", backups);

    for (size_t at = 0; at < changes.size;) {
        char which = 0;
        long offset = 0;
        long length = 0;
        int used = 0;
        sscanf(changes.data + at, "%c %ld %ld\n%n", &which, &offset, &length, &used);
        const int fd = which == 'L' ? leagueFd : playerFd;
        const struct bytes* file = which == 'L' ? &league : &players;
        writeall(fd, file->data + offset, (size_t)length, (off_t)offset,
                 which == 'L' ? argv[1] : argv[2]);
        at += (size_t)used + (size_t)length;
    }
    if (fsync(leagueFd) != 0 || fsync(playerFd) != 0) fail("fsync", argv[1]);

    numberentry(backups, name);
    putinplace(backups, name, ".tbf1");
    putinplace(backups, name, ".tbf2");
    putinplace(backups, name, ".tbf1.source");
    close(folderFd);
    close(playerFd);
    close(leagueFd);
    printbytes(1, sizearg(argv[8]));
    free(record);
    free(changes.data);
    free(players.data);
    free(league.data);
    return 0;
}
