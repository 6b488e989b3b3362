// How cilt reports what goes wrong: a Failure ends the command with status 1
// and its one-line message; a UsageError with status 2.
#ifndef TOOLS_CILT_FAILURE_H
#define TOOLS_CILT_FAILURE_H

#include <stdexcept>
#include <string>

namespace cilt {

enum ExitCode { kSuccess = 0, kFailure = 1, kUsage = 2 };

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "FILE: what" — the form of every message about an input or output file.
[[noreturn]] void fail_file(const std::string& file, const std::string& what);
// The same with strerror(errno) appended.
[[noreturn]] void fail_file_errno(const std::string& file, const std::string& what);

}  // namespace cilt

#endif
