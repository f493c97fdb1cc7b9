// SPDX-License-Identifier: GPL-3.0-or-later
// The physical limit of reading the league: both game files streamed through one 64 KB buffer,
// so that no memory beyond it is made present, and one line written.
//   baseline_stream FILE...
#include "baseline.h"

int main(int argc, char** argv) {
    static char buffer[65536];
    unsigned long sum = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("open", argv[i]);
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
            if (got < 0) fail("read", argv[i]);
            sum += (unsigned char)buffer[got - 1];  // a byte of each piece, seen
        }
        close(fd);
    }
    printf("%lu\n", sum);
    return 0;
}
