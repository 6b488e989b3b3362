/*
 * Starts a Re-Pair tool in a forked child whose stdout and stderr go to per-process files,
 * optionally under address-space and file-size limits. It then waits for the child and returns its
 * status with both captured outputs, deleting the files afterwards. The other helpers read and
 * write whole files, either as raw bytes or as packed arrays of int32_t or uint32_t, which the
 * tests use to build inputs and check decoded output.
 */
#include "programs.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

// This path also becomes argv[0] of the child, so any usage message the tool prints quotes this
// full path.
std::string toolPath(const std::string& program) { return std::string(REPAIR_TOOLS_DIR) + "/" + program; }

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      unsigned long memoryLimit, unsigned long fileSizeLimit) {
    // Both names include the parent's pid and are computed before fork, so parent and child agree
    // on them and separate test processes sharing a directory do not overwrite each other's
    // captures.
    const std::string outPath = "run." + std::to_string(getpid()) + ".out";
    const std::string errPath = "run." + std::to_string(getpid()) + ".err";
    const std::string path = toolPath(program);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (memoryLimit != 0) {
            struct rlimit limit = {memoryLimit, memoryLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (fileSizeLimit != 0) {
            // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of
            // terminating the process.
            signal(SIGXFSZ, SIG_IGN);  // kept across exec
            struct rlimit limit = {fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv = {const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit skips the atexit handlers and stdio flushing
        // inherited from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ProgramRun run;
    // A signal is reported as 128 plus its number, e.g. SIGKILL (9) gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readBytes(outPath);
    run.err = readBytes(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

template <class T>
void writeValues(const std::string& path, const std::vector<T>& values) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(T)));
}

template <class T>
std::vector<T> readValues(const std::string& path) {
    const std::string bytes = readBytes(path);
    // Integer division drops a partial trailing value: 10 bytes read as int32_t give 2 values, and
    // the last 2 bytes are ignored.
    std::vector<T> values(bytes.size() / sizeof(T));
    std::copy(bytes.begin(), bytes.begin() + std::ptrdiff_t(values.size() * sizeof(T)),
              reinterpret_cast<char*>(values.data()));
    return values;
}

// The templates are defined in this file, so only these two element types can be used from other
// files.
template void writeValues(const std::string&, const std::vector<int32_t>&);
template void writeValues(const std::string&, const std::vector<uint32_t>&);
template std::vector<int32_t> readValues(const std::string&);
template std::vector<uint32_t> readValues(const std::string&);

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the result is an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
