// SPDX-License-Identifier: GPL-3.0-or-later
// The necessary work of `depthpost-cli create`:
//   baseline_create LEAGUE PLAYERS TARGET OUT ERR
// - a shared lock on both game files while they are read (as the reading commands);
// - the league file read whole (the team's roster block, key byte and name);
// - the player file read whole (the roster's names, jerseys and positions lie all over it);
// - 1890 bytes written to a new file beside TARGET (O_EXCL: never into someone else's file);
// - that file flushed (fsync) before it is renamed over TARGET: else a power cut could leave
//   TARGET named but empty, and the owner mails an empty update file;
// - the folder flushed after the rename: the command says the file was created, so its name
//   must be on disk when it says so;
// - ERR bytes (the box) to standard error and OUT bytes (the line) to standard output.
// Two flushes in all.
#include "baseline.h"

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    struct gamefiles game = readgamefiles(argv[1], argv[2], F_RDLCK);
    close(game.playerFd);
    close(game.leagueFd);

    char temp[4096];
    snprintf(temp, sizeof temp, "%s.baseline.tmp", argv[3]);
    const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("create", temp);
    writeall(fd, game.league.data, 1890, 0, temp);
    if (fsync(fd) != 0 || close(fd) != 0) fail("fsync", temp);
    if (rename(temp, argv[3]) != 0) fail("rename", temp);
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", argv[3]);
    char* slash = strrchr(folder, '/');
    if (slash != NULL) *slash = '\0';
    syncfolder(slash != NULL ? folder : ".");

    printbytes(2, sizearg(argv[5]));
    printbytes(1, sizearg(argv[4]));
    free(game.players.data);
    free(game.league.data);
    return 0;
}
