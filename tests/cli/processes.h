// SPDX-License-Identifier: GPL-3.0-or-later
// Running the real depthpost-cli as other processes: started together, killed, run as another
// user, or watched so that a command that hangs fails the test instead of blocking it.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace dp::test {

// Another user to run a process as: its user and group ids and its supplementary groups.
struct RunAs {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Starts program with arguments, its output thrown away (or its stderr to errPath). Returns the
// process id, or -1.
inline pid_t start(const std::vector<std::string>& arguments, const RunAs* as = nullptr,
                   const std::string& errPath = {}) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_WRONLY);
    const int err =
        errPath.empty() ? null : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 1);
    ::dup2(err, 2);
    if (as != nullptr) {
        if (::setgroups(as->groups.size(), as->groups.data()) != 0 || ::setgid(as->gid) != 0 ||
            ::setuid(as->uid) != 0) {
            ::_exit(126);
        }
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Waits for pid; its exit code, or -1 when a signal ended it.
inline int finish(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int run(const std::vector<std::string>& arguments, const RunAs* as = nullptr) {
    const pid_t pid = start(arguments, as);
    return pid < 0 ? -2 : finish(pid);
}

// The exit code of pid, or -3 when it had not ended 5 s after it was started: then a watchdog
// has killed it. A watchdog, not a measurement: a command that works returns long before.
inline int finishwithin5s(pid_t pid) {
    const pid_t watchdog = ::fork();
    if (watchdog == 0) {
        ::sleep(5);
        ::_exit(0);
    }
    int status = 0;
    for (;;) {
        const pid_t ended = ::wait(&status);
        if (ended < 0 && errno == EINTR) continue;
        if (ended == pid) {
            ::kill(watchdog, SIGKILL);
            ::waitpid(watchdog, nullptr, 0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (ended == watchdog) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -3;
        }
        if (ended < 0) return -2;
    }
}

}  // namespace dp::test
