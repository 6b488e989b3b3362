/*
 * Runs a callable in a forked child with stdout and stderr sent to files named by the parent's
 * pid. The parent waits for the child, then returns its pid, its exit status and both outputs,
 * deleting each file once read.
 */
#include "tests/il_repair/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace repair_test {

namespace {

std::string slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(name.c_str());
    return text.str();
}

}  // namespace

ChildResult runInChild(const std::function<void()>& body) {
    const std::string out = "child_stdout." + std::to_string(getpid());
    const std::string err = "child_stderr." + std::to_string(getpid());
    // Flushing before fork keeps buffered parent output from being written twice, once by each
    // process.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the exit handlers and static destructors inherited from the test process,
        // which is why output is flushed by hand just above.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and is reported as -1.
    return ChildResult{pid, WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace repair_test
