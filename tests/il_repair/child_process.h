// Runs code that may end the process (the fatal paths of the loader and of
// build_il) in a forked child, and collects its exit status and output.
#ifndef TESTS_IL_REPAIR_CHILD_PROCESS_H
#define TESTS_IL_REPAIR_CHILD_PROCESS_H

#include <sys/types.h>

#include <functional>
#include <string>

namespace repair_test {

struct ChildResult {
    pid_t pid;
    int exitStatus;  // -1 when the child did not exit normally
    std::string out, err;
};

// The child runs `body` and exits with 0 if it returns.
ChildResult runInChild(const std::function<void()>& body);

}  // namespace repair_test

#endif
