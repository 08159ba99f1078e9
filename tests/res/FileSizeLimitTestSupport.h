#pragma once
// Runs a piece of code in a child process whose files may grow to at most `limit` bytes, the way a full disk
// stops them: a write past the limit fails with "File too large" (the signal that would end the process is
// ignored). The child's outcome comes back as its exit code: what `body` returned, 100 when the limit could
// not be set, 101 when `body` threw something unexpected, -1 when the child did not exit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

namespace hearth::testing {

inline int runWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        int code = 100;
        if (::setrlimit(RLIMIT_FSIZE, &r) == 0) {
            try {
                code = body();
            } catch (...) {
                code = 101;
            }
        }
        std::_Exit(code); // none of the parent's exit handlers, nor the test framework's, run in the child
    }
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace hearth::testing
