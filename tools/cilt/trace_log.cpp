/*
 * Holds process-wide state: the saved original stdout and stderr, the log path and a stack of
 * library calls in progress. start_trace_log moves descriptors 1 and 2 onto the log once.
 * LibraryCall pushes and pops call names, and an atexit handler reports any exit that happens
 * while that stack is not empty.
 */
#include "tools/cilt/trace_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

#include "tools/cilt/failure.h"

namespace cilt {
namespace {

FILE* own_out = nullptr;
FILE* own_err = nullptr;
std::string log_path;
std::vector<std::string> calls;  // library calls in progress, innermost last

// _exit skips the remaining atexit handlers and static destructors and sets kFailure as the
// status, even when the library called exit(0).
void report_exit_inside_call() {
    if (calls.empty()) return;
    std::fflush(stdout);
    std::fflush(stderr);
    std::string message = calls.back() + " ended the process";
    const std::string last = last_log_line();
    if (!last.empty()) message += " after \"" + last + "\"";
    if (!log_path.empty()) message += " (full trace in " + log_path + ")";
    std::fprintf(err(), "cilt: error: %s\n", message.c_str());
    std::fflush(err());
    std::fflush(out());
    _exit(kFailure);
}

}  // namespace

FILE* out() { return own_out ? own_out : stdout; }
FILE* err() { return own_err ? own_err : stderr; }
const std::string& trace_log_path() { return log_path; }

// The handler is registered even under --verbose. An early return keeps the first log once
// descriptors have been redirected.
void start_trace_log(const std::string& path, bool verbose, const std::string& command) {
    static bool registered = false;
    if (!registered) {
        std::atexit(report_exit_inside_call);
        registered = true;
    }
    if (verbose || own_out != nullptr) return;
    const int log = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0) fail_file_errno(path, "cannot open the log file");
    // Flushing first sends buffered output to its original destination before descriptors 1 and 2
    // change.
    std::fflush(stdout);
    std::fflush(stderr);
    // Copies of the original descriptors are placed at 3 or above and are close-on-exec, so child
    // processes do not inherit them. dup2 clears that flag on 1 and 2, so children do inherit the
    // log.
    const int saved_out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int saved_err = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    own_out = fdopen(saved_out, "w");
    own_err = fdopen(saved_err, "w");
    // err() is unbuffered, and out() is line-buffered only on a terminal.
    setvbuf(own_err, nullptr, _IONBF, 0);
    if (isatty(saved_out)) setvbuf(own_out, nullptr, _IOLBF, 0);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    close(log);
    log_path = path;
    const std::time_t now = std::time(nullptr);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    // This header goes through stdout, and so into the log.
    std::printf("\n==== cilt %s (%s)\n", command.c_str(), stamp);
    std::fflush(stdout);
}

LibraryCall::LibraryCall(std::string what) {
    // Flushing makes cilt's results printed so far reach their stream before the library can end
    // the process.
    std::fflush(out());
    calls.push_back(std::move(what));
}

LibraryCall::~LibraryCall() {
    // Flushing puts the library's buffered lines into the log before last_log_line next reads it.
    std::fflush(stdout);
    std::fflush(stderr);
    calls.pop_back();
}

std::string last_log_line() {
    if (log_path.empty()) return "";
    std::ifstream in(log_path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Only the last 4096 bytes are searched. Example: a tail of "abc\n  done \n\n" gives "done".
    const std::streamoff take = size < 4096 ? size : 4096;
    in.seekg(size - take);
    std::string tail(static_cast<size_t>(take), '\0');
    in.read(&tail[0], take);
    size_t end = tail.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    size_t begin = tail.find_last_of('\n', end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::string line = tail.substr(begin, end - begin + 1);
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? "" : line.substr(first);
}

}  // namespace cilt
