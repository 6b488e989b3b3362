/*
 * Runs one LZ parse, or divsufsort alone, in a new process so that the peak memory it reports is
 * its own. spawnParse starts this same executable again with the child flag, a kind, the text file
 * and a result file, then waits for it. In the child, parseChildMain sends the call to runChild,
 * which times the constructor and parse() and writes five numbers to the result file. The parent
 * reads those numbers back, deletes the file and adds the child's CPU time taken from wait4.
 */
#include "bench/lz/parse_child.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "lz/LZ77_2.h"
#include "lz/LZend.h"
#include "lz/LZend.nuevo.h"
#include "support/lz/suffix_structures.h"

// Passed to posix_spawn so that the child sees this process's environment, LZ_BENCH_STDOUT
// included.
extern char** environ;

namespace {

const char kChildFlag[] = "--parse-child";

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The process's own peak resident size (VmHWM).  The rusage of a spawned
// child is no use here: a child started with vfork semantics carries the
// parent's high-water mark into its own.
long peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6) * 1024L;
    return 0;
}

// Writes "build_s parse_s phrases totalBits peakBytes" to the result file.
int runChild(const std::string& kind, const char* textFile, const char* resultFile) {
    // LZ77 prints a line per phrase; LZ_BENCH_STDOUT=FILE keeps what it prints.
    const char* keep = std::getenv("LZ_BENCH_STDOUT");
    // Only stdout is redirected; stderr still reaches the parent's terminal.
    if (!std::freopen(keep ? keep : "/dev/null", "w", stdout)) return 2;
    if (kind == "divsufsort") {
        std::ifstream in(textFile, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto started = Clock::now();
        unsigned int* sa = getSA(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, nullptr);
        double build = seconds(started);
        std::free(sa);
        // Writes the five-field layout with zeros for parse time, phrases and bits, so the parent
        // reads every kind the same way.
        std::ofstream(resultFile) << build << " 0 0 0 " << peakResidentBytes() << "\n";
        return 0;
    }
    auto started = Clock::now();
    std::unique_ptr<LZparser> parser;
    if (kind == "LZ77_2") parser = std::make_unique<LZ77_2>(textFile);
    else if (kind == "LZend") parser = std::make_unique<LZend>(textFile);
    else parser = std::make_unique<LZEnd2>(textFile);
    // build covers the constructor only, which takes the file name and so includes whatever
    // reading it does.
    double build = seconds(started);
    started = Clock::now();
    int phrases = parser->parse();
    double parse = seconds(started);
    std::ofstream(resultFile) << build << " " << parse << " " << phrases << " " << parser->totalBits << " "
                              << peakResidentBytes() << "\n";
    return 0;
}

}  // namespace

ParseResult spawnParse(const std::string& kind, const std::string& textFile) {
    std::string resultFile = textFile + ".result";
    // /proc/self/exe names this very executable, so the child runs the same program and reaches
    // parseChildMain.
    const char* argv[] = {"/proc/self/exe", kChildFlag, kind.c_str(), textFile.c_str(), resultFile.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("cannot start the parse process");
    int status = 0;
    rusage usage{};
    // wait4 gives the rusage of this one child.
    wait4(pid, &status, 0, &usage);
    ParseResult result;
    std::ifstream in(resultFile);
    // Throws if the child did not exit with 0 or if any of the five fields is missing; the result
    // file is deleted only on success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !(in >> result.build >> result.parse >> result.phrases >> result.totalBits >> result.peakBytes))
        throw std::runtime_error(kind + " failed on " + textFile);
    std::remove(resultFile.c_str());
    // CPU time is user plus system seconds.
    result.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return result;
}

int parseChildMain(int argc, char** argv) {
    // Only exactly four arguments after the program name, with the flag first, make a child.
    if (argc == 5 && std::strcmp(argv[1], kChildFlag) == 0) return runChild(argv[2], argv[3], argv[4]);
    return -1;
}
