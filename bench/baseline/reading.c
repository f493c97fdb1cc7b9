// SPDX-License-Identifier: GPL-3.0-or-later
// The necessary work of depthpost-cli's reading commands, one program for each (the command
// bench names the program, MODE is built in):
//   baseline_info   LEAGUE PLAYERS OUT           info: the league described
//   baseline_view   LEAGUE PLAYERS UPDATE OUT    view: one update file's slots listed
//   baseline_scan   LEAGUE PLAYERS FOLDER PREFIX OUT   scan: which teams sent a file
//   baseline_dryrun LEAGUE PLAYERS FOLDER PREFIX OUT   apply --dry-run: what a run would do
// OUT is the number of bytes the command prints, written in one write.
//
// What each must do, and why:
// - a shared lock on the league file and the player file, held while they are read: a run of
//   another copy must not write them halfway through the read (one fcntl each);
// - the league file read whole: every command needs its teams, rosters and name;
// - the player file read whole: the rosters' players (names, positions) lie all over it; the
//   benchmark league's rosters reach 99% of it, so nothing is saved by stopping early;
// - view: the one update file read whole (1890 bytes);
// - scan: the folder listed, each entry's name matched (no file opened: a scan says which
//   teams sent a file, it does not check them);
// - dry run: the folder listed and each of the league's update files read whole, to be checked
//   and compared with the rosters;
// - the lines written to standard output, in one write.
// Nothing is flushed to disk: none of them writes a file.
#include "baseline.h"

int main(int argc, char** argv) {
#if defined(MODE_INFO)
    if (argc != 4) return 2;
#elif defined(MODE_VIEW)
    if (argc != 5) return 2;
#else
    if (argc != 6) return 2;
#endif
    struct gamefiles game = readgamefiles(argv[1], argv[2], F_RDLCK);
#if defined(MODE_VIEW)
    struct bytes update = readwhole(argv[3], O_RDONLY, NULL);
    free(update.data);
#elif defined(MODE_SCAN)
    if (countupdatefiles(argv[3], argv[4]) < 0) return 1;
#elif defined(MODE_DRYRUN)
    if (readupdatefiles(argv[3], argv[4]) < 0) return 1;
#endif
    close(game.playerFd);
    close(game.leagueFd);
    printbytes(1, sizearg(argv[argc - 1]));
    free(game.players.data);
    free(game.league.data);
    return 0;
}
