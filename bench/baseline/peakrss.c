// SPDX-License-Identifier: GPL-3.0-or-later
// The peak resident memory of a program, in kilobytes:
//   baseline_peakrss REPORT PROGRAM ARGUMENTS...
// runs PROGRAM and writes its peak (wait4's ru_maxrss) to the file REPORT; exits as PROGRAM
// did. It exists because a child started straight from a large process inherits that
// process's peak: Linux keeps the larger of the old and the new memory's peak across exec.
// Started from this small static program, the child's peak is its own.
#include <sys/resource.h>
#include <sys/wait.h>

#include "baseline.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const pid_t pid = fork();
    if (pid < 0) fail("fork", argv[2]);
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) fail("wait", argv[2]);
    FILE* report = fopen(argv[1], "w");
    if (report == NULL || fprintf(report, "%ld\n", usage.ru_maxrss) < 0 || fclose(report) != 0)
        fail("write", argv[1]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
