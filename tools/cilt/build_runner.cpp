/*
 * Builds the parameter string a library build receives and runs the build and save in a forked
 * child. build_parameters validates each value through parameter_value. For Re-Pair it first
 * checks with RepairPrograms::missing that all four programs are executable. build_and_save
 * flushes stdio and forks. The child copies the source words into library memory, builds, saves,
 * and reports success by writing "ok" on a pipe. The parent times the whole step and turns any
 * other outcome into a Failure.
 */
#include "tools/cilt/build_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tools/cilt/failure.h"
#include "tools/cilt/progress.h"
#include "tools/cilt/trace_log.h"

namespace cilt {

const char* const RepairPrograms::names[4] = {"repair_convert", "repair_build_bitmap", "repair_build_index",
                                              "repair_compress_dictionary"};

std::string RepairPrograms::missing() {
    std::string absent;
    for (const char* name : names) {
        const std::string path = program_dir() + "/" + name;
        // Requires execute permission, not just existence; absent names are joined by single
        // blanks.
        if (access(path.c_str(), X_OK) != 0) absent += (absent.empty() ? "" : " ") + std::string(name);
    }
    return absent;
}

namespace {

// The libraries split parameter strings at blanks, '=' and ';' and keep
// text values in 256-character buffers.
std::string parameter_value(const std::string& what, const std::string& value) {
    if (value.find_first_of(" =;\t") != std::string::npos)
        throw Failure(what + " \"" + value + "\" holds a blank, '=' or ';', which the library's parameter string cannot carry");
    if (value.size() > 255) throw Failure(what + " \"" + value + "\" is longer than the 255 characters the library accepts");
    return value;
}

}  // namespace

// Base idx/a, method vbyte and user params x=1 give "filename=idx/a; x=1". The Re-Pair keys pair
// with RepairPrograms::names by position, so both arrays must keep the same order.
std::string build_parameters(Method method, const std::string& base, const std::string& user_params) {
    std::string params = "filename=" + parameter_value("index base name", base);
    if (method == Method::repair) {
        const std::string absent = RepairPrograms::missing();
        if (!absent.empty())
            throw Failure("the repair method is not available: its build programs are not installed beside cilt in " +
                          program_dir() + " (missing: " + absent + ")");
        const char* keys[4] = {"path2convert", "path2build_bitmap", "path2build_index", "path2compress_dictionary"};
        for (int k = 0; k < 4; ++k)
            params += std::string("; ") + keys[k] + "=" +
                      parameter_value("program path", program_dir() + "/" + RepairPrograms::names[k]);
    }
    if (!user_params.empty()) params += "; " + user_params;
    return params;
}

double build_and_save(IlLibrary& library, const SourceLists& source, const std::string& base,
                      const std::string& params, const std::string& label) {
    int channel[2];
    if (pipe(channel) != 0) throw Failure("cannot create a pipe");
    // The child gets a copy of the source array the library may take over.
    std::fflush(nullptr);
    Step step(label);
    const pid_t child = fork();
    if (child < 0) throw Failure("cannot fork");
    if (child == 0) {
        close(channel[0]);
        int code;
        {
            LibraryCall call(std::string("the ") + library.name() + " library, building " + base + ",");
            unsigned* words = library.allocate(source.words.size());
            std::memcpy(words, source.words.data(), source.words.size() * 4);
            void* handle = nullptr;
            code = library.build(words, source.words.size(), params, &handle);
            if (code == 0) code = library.save(handle, base);
        }
        if (code != 0)
            std::fprintf(err(), "cilt: error: %s: %s build failed: %s (code %d)\n", base.c_str(), library.name(),
                         library.error(code).c_str(), code);
        else if (write(channel[1], "ok", 2) != 2)
            code = 1;
        std::fflush(nullptr);
        // _exit skips the atexit handlers and static destructors inherited from the parent, which
        // the forked copy must not run.
        _exit(code == 0 ? 0 : 1);
    }
    // The parent must close its write end, or read would never see end-of-file when the child dies
    // without writing.
    close(channel[1]);
    char reply[2] = {0, 0};
    // Blocks until the child writes the token or exits.
    const ssize_t got = read(channel[0], reply, 2);
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const double seconds = step.finish();
    // Success needs both the token and exit status 0. A library that ends the process with status
    // 0 writes no token, so it counts as a failure.
    if (got == 2 && std::memcmp(reply, "ok", 2) == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return seconds;
    if (WIFSIGNALED(status))
        throw Failure(base + ": the " + std::string(library.name()) + " build was killed by signal " +
                      std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")");
    throw Failure(base + ": the " + std::string(library.name()) + " build did not complete" +
                  (trace_log_path().empty() ? "" : "; its trace is in " + trace_log_path()));
}

}  // namespace cilt
