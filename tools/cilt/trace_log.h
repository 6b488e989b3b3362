// The libraries print fixed trace and statistic lines on standard output and
// standard error.  Unless --verbose, cilt moves file descriptors 1 and 2 onto
// a log file, so that everything the libraries (and the worker processes and
// build programs they start) write lands there, while cilt's own results go
// to the original streams through out() and err().
#ifndef TOOLS_CILT_TRACE_LOG_H
#define TOOLS_CILT_TRACE_LOG_H

#include <cstdio>
#include <string>

namespace cilt {

// Redirects descriptors 1 and 2 to `path` (appended to), unless `verbose`.
// A log that cannot be opened is a failure naming it.
void start_trace_log(const std::string& path, bool verbose, const std::string& command);

// cilt's own output streams (stdout and stderr before any redirection).
FILE* out();
FILE* err();
// The log file in use, empty when none.
const std::string& trace_log_path();

// While one lives, an exit() of the process (the libraries end the process
// on conditions they treat as fatal, even with status 0) is reported as a
// failure of `what`, with the library's last message, and status 1.
class LibraryCall {
public:
    explicit LibraryCall(std::string what);
    ~LibraryCall();
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;
};

// The last non-blank line written to the log (for error messages).
std::string last_log_line();

}  // namespace cilt

#endif
